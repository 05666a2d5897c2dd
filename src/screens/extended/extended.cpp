// SPDX-License-Identifier: GPL-2.0-or-later
// The extended mode's menu: prepayment, plan comparison, borrowable amount, variable rates, the tax credit and the
// cheapest plans.
#include "screens/extended/extended.h"

#include "plan/tax_credit_table.h"
#include "screens/extended/borrow/borrow.h"
#include "screens/extended/compare/compare.h"
#include "screens/extended/optimise/optimise.h"
#include "screens/extended/prepay/prepay.h"
#include "screens/extended/tax_credit/tax_credit.h"
#include "screens/extended/variable/variable.h"
#include "ui/menu.h"

namespace extended {

namespace {

// "5: ﾛｰﾝ控除" is the housing-loan tax credit; its full name would not fit the column.
const char* const kMenu[] = {
    "［拡張］",    " ",          "1: 繰上返済", "2: 計画比較", "3: 借入可能額",
    "4: 変動金利", "5: ﾛｰﾝ控除", "6: 最適計画", ".: END",
};

}  // namespace

void aextend() {
  for (;;) {
    ui::menu_disp(sizeof kMenu / sizeof kMenu[0], kMenu);
    switch (ui::inmenu()) {
      case '1':
        prepay::aprepay();
        break;
      case '2':
        compare::acompare();
        break;
      case '3':
        borrow::aborrow();
        break;
      case '4':
        variable::avariable();
        break;
      case '5':
        tax_credit::acredit(plan::installed_credit_table());
        break;
      case '6':
        optimise_screen::aoptimise();
        break;
      case '.':
        return;
      default:
        break;
    }
  }
}

}  // namespace extended
