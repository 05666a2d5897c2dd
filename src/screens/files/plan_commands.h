// The plan-file commands of the lender table: save, load, clear a slot, delete files.
#pragma once

namespace files {

void asave();        // S: デ－タ保存
void aload();        // L: デ－タ読込
void adelete();      // C: クリア
void file_delete();  // D: ﾌｧｲﾙ削除

}  // namespace files
