// The loan plan record: storage, name tables and the plan reset.
#include "plan/plan.h"

#include "plan/plan_format.h"
#include "platform/files.h"

namespace plan {

int16_t iexist[kSlots];
int16_t nam[kSlots];
double rentl[kSlots];
double rentm[kSlots];
double rentb[kSlots];
int16_t kterm[kSlots];
int16_t mthod1[kSlots];
int16_t mthod2[kSlots];
int16_t ktrm[kStages][kSlots];
double ritu[kStages][kSlots];

const char* const tnam[8] = {
    "公    庫",    // four half-width spaces
    "年  　金",    // two half-width spaces and one full-width space
    "財  　形",
    "都市銀行", "信託銀行", "住宅融資", "社内融資", "その他",
};
const char* const tmhd1[3] = {"元利均等", "元本均等", "元利逓増"};
const char* const tmhd2[3] = {"        ", "ステップ", "ゆとり  "};
const char* const tren[5] = {"１", "２", "３", "４", "５"};
const char* const tyus[5] = {"融資先 １", "融資先 ２", "融資先 ３", "融資先 ４", "融資先 ５"};
const char* const my[2] = {"月", "年"};
const char* const kak1 = "（";
const char* const kak2 = "）";

int16_t man = 10000;
int16_t mth = 1200;
int16_t bou = 200;
double dinc = 1.0;
int16_t ns = 1;
int16_t mysw = 1;
int16_t gcf = 15;
int16_t gcr = 2;
int16_t gcy = 14;
int16_t gcb = 0;

int16_t no_color = 16;
int16_t prt_type = 256;
int16_t extended = 0;
std::string path;

int16_t ni = 0;
int16_t nl = 0;
int16_t nr = 0;
int16_t cancel = 0;

void linit() {
  ns = 1;
  mysw = 1;
  dinc = 1.0;
  man = 10000;
  mth = 1200;
  bou = 200;
  gcf = 15;
  gcb = 0;
  gcr = 2;
  gcy = 14;
  for (int i = 0; i < kSlots; ++i) {
    iexist[i] = 0;
    nam[i] = 0;
    rentl[i] = 0;
    rentm[i] = 0;
    rentb[i] = 0;
    kterm[i] = 0;
    mthod1[i] = 0;
    mthod2[i] = 0;
    for (int j = 0; j < kStages; ++j) {
      ktrm[j][i] = 0;
      ritu[j][i] = 0;
    }
  }
  keep_plan();  // a fresh plan has nothing to lose
}

void reset() {
  linit();
  no_color = 16;
  prt_type = 256;
  extended = 0;
  path.clear();
  ni = 0;
  nl = 0;
  nr = 0;
  cancel = 0;
}

std::string directory_pattern(const std::string& dir) {
  // The root plays the drive root: its separator is already there.
  if (dir.empty()) return "*.*";
  if (dir.back() == platform::kPathSeparator) return dir + "*.*";
  return dir + platform::kPathSeparator + "*.*";
}

}  // namespace plan
