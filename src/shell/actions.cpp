// The functions the main menu hands control to.
#include "shell/actions.h"

#include "entry/lender_table.h"
#include "graph/graph.h"
#include "listing/listing.h"
#include "printer/hardcopy.h"
#include "ratetable/editor.h"

namespace shell::actions {

void data_entry() { ::entry::adatain(); }
void listing() { ::listing::aprt(); }
void graphs() { ::graph::agraph(); }
void rate_editor() { ::ratetable::akinri(); }
void hard_copy() { ::printer::hard_copy(); }

}  // namespace shell::actions
