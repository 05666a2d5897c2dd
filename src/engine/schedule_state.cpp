// The schedule arrays, first-year figures, totals and working values, with their reset.
#include <algorithm>
#include <iterator>

#include "engine/schedule.h"

namespace engine {

int16_t mxt[kSlots];
int16_t knt[3];
int16_t kfr[3];
int16_t kto[3];

double ar[kYears][kSlots];
double ai[kYears][kSlots];
double br[kYears][kSlots];
double bi[kYears][kSlots];

double sm[kSlots];
double sb[kSlots];
double ht[kSlots];
double pr[kSlots];
double tsm, tsb, tht;

double asi[13], agi[13], ari[13], adi[13], atri[13];
double bsi[3], bgi[3], bri[3], bdi[3], btri[3];

double a0, b0;
double r0;
double mt;
int16_t lt;
double si, gi, ri, di, tri;
double s0;
double eps = 0.00001;

bool grinc_gave_up = false;
RetryHook retry_hook = nullptr;

namespace {
template <typename T, size_t N>
void zero(T (&a)[N]) {
  std::fill(std::begin(a), std::end(a), T{});
}
template <typename T, size_t N, size_t M>
void zero(T (&a)[N][M]) {
  for (auto& row : a) zero(row);
}
}  // namespace

void reset() {
  zero(mxt);
  zero(knt);
  zero(kfr);
  zero(kto);
  zero(ar);
  zero(ai);
  zero(br);
  zero(bi);
  zero(sm);
  zero(sb);
  zero(ht);
  zero(pr);
  tsm = tsb = tht = 0;
  zero(asi); zero(agi); zero(ari); zero(adi); zero(atri);
  zero(bsi); zero(bgi); zero(bri); zero(bdi); zero(btri);
  a0 = b0 = r0 = mt = 0;
  lt = 0;
  si = gi = ri = di = tri = 0;
  s0 = 0;
  eps = 0.00001;
  grinc_gave_up = false;
  retry_hook = nullptr;
  reset_amount();
}

}  // namespace engine
