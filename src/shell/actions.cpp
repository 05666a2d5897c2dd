// The functions the main menu hands control to; those not built yet return at once.
#include "shell/actions.h"

#include "entry/lender_table.h"
#include "graph/graph.h"
#include "listing/listing.h"
#include "ratetable/editor.h"

namespace shell::actions {

void data_entry() { ::entry::adatain(); }
void listing() { ::listing::aprt(); }
void graphs() { ::graph::agraph(); }
void rate_editor() { ::ratetable::akinri(); }
void hard_copy() {}

}  // namespace shell::actions
