#include "tests/synthesis/reference_bounds.h"

#include <algorithm>
#include <cstdlib>

namespace mb::test {

namespace {

// Distance from b to code c's interval; the last interval is open upwards.
int64_t Gap(int64_t b, const CodeScale& scale, int32_t c) {
  const int64_t low = scale.start[c];
  if (b < low) return low - b;
  if (c == kCodeLevels - 1) return 0;
  const int64_t high = std::max<int64_t>(low, int64_t{scale.start[c + 1]} - 1);
  return b > high ? b - high : 0;
}

// ⌊x / s⌋, at most 255.
int32_t Term(int64_t x, uint32_t s) { return static_cast<int32_t>(std::min<int64_t>(255, x / s)); }

int32_t Saturate(int32_t v, int32_t ceiling) { return std::min(v, ceiling); }

// The term looked up for code c, given the term of each code.
template <typename TermOf>
int32_t Lookup(int32_t c, Lookups lookups, TermOf termOf) {
  if (lookups == Lookups::kFine) return termOf(c);
  int32_t least = 255;
  for (int32_t f = c / 8 * 8; f < c / 8 * 8 + 8; ++f) least = std::min(least, termOf(f));
  return least;
}

// A half's terms in order: bands 1 … 62, then the groups.
std::vector<int32_t> HalfTerms(const uint16_t* b, const uint16_t* t, const CodeScale* scales,
                               uint32_t s, Lookups lookups) {
  const std::vector<uint32_t> values = ReferenceRowValues(t);
  std::vector<int32_t> terms;
  for (int32_t j = 1; j <= 62; ++j) {
    const int32_t below = ReferenceCode(scales[j - 1], t[j - 1]);
    const int32_t own = ReferenceCode(scales[j], t[j]);
    const int32_t above = ReferenceCode(scales[j + 1], t[j + 1]);
    auto gap = [&](int32_t k, int64_t weight) {
      return [&, k, weight](int32_t c) { return Term(weight * Gap(b[j], scales[k], c), s); };
    };
    terms.push_back(std::min({Lookup(below, lookups, gap(j - 1, 25)),
                              Lookup(own, lookups, gap(j, 1)),
                              Lookup(above, lookups, gap(j + 1, 25))}));
  }
  for (int32_t g = 0; g < 32; ++g) {
    int64_t sum = 0;
    for (int32_t j = 63 + 16 * g; j <= std::min(78 + 16 * g, 562); ++j) sum += b[j];
    const CodeScale& highScale = scales[64 + 2 * g];
    const CodeScale& lowScale = scales[65 + 2 * g];
    const int32_t high = ReferenceCode(highScale, values[64 + 2 * g]);
    const int32_t low = ReferenceCode(lowScale, values[65 + 2 * g]);
    // The sum above the end of Σhi3's interval, or below the start of Σlo3's.
    auto aboveEnd = [&](int32_t c) {
      const int64_t end = c == kCodeLevels - 1
                              ? INT64_MAX
                              : std::max<int64_t>(highScale.start[c], int64_t{highScale.start[c + 1]} - 1);
      return Term(std::max<int64_t>(0, sum - end), s);
    };
    auto belowStart = [&](int32_t c) {
      return Term(std::max<int64_t>(0, int64_t{lowScale.start[c]} - sum), s);
    };
    terms.push_back(Lookup(high, lookups, aboveEnd) + Lookup(low, lookups, belowStart));
  }
  return terms;
}

}  // namespace

int32_t ReferenceCode(const CodeScale& scale, uint32_t value) {
  int32_t code = 0;
  for (int32_t c = 0; c < kCodeLevels; ++c) {
    if (scale.start[c] <= value) code = c;
  }
  return code;
}

std::vector<uint32_t> ReferenceRowValues(const uint16_t* half) {
  std::vector<uint32_t> values(half, half + 64);
  for (int32_t g = 0; g < 32; ++g) {
    uint32_t high = 0;
    uint32_t low = 0;
    for (int32_t j = 63 + 16 * g; j <= std::min(78 + 16 * g, 562); ++j) {
      high += std::max({half[j - 1], half[j], half[j + 1]});
      low += std::min({half[j - 1], half[j], half[j + 1]});
    }
    values.push_back(high);
    values.push_back(low);
  }
  return values;
}

uint32_t ReferenceBound(const uint16_t* source, const SpectrumRecord& target,
                        const CodeScale* scales, uint32_t s, Lookups lookups) {
  const std::vector<int32_t> terms = HalfTerms(source, target.bands, scales, s, lookups);
  // Terms in pairs held in a byte, pairs summed in 16 bits, both saturating.
  int32_t sum = 0;
  for (size_t k = 0; k + 1 < terms.size(); k += 2)
    sum = Saturate(sum + Saturate(terms[k] + terms[k + 1], 255), 65535);
  return static_cast<uint32_t>(sum);
}

}  // namespace mb::test
