// The functions the main menu hands control to.
#pragma once

namespace shell::actions {

void data_entry();   // 1: デ－タ入力
void listing();      // 2: 一覧表出力
void graphs();       // 3: グラフ
void rate_editor();  // 4: 金利表更新
void hard_copy();    // H: ﾊｰﾄﾞｺﾋﾟｰ

}  // namespace shell::actions
