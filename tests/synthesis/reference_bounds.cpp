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

// What each code c looks up, from the term of each code.
using Terms = std::vector<int32_t>;  // 128 codes
Terms LookedUp(const Terms& terms, Lookups lookups) {
  if (lookups == Lookups::kFine) return terms;
  Terms looked(128);
  for (int32_t c = 0; c < 128; ++c) {
    const auto group = terms.begin() + c / 4 * 4;
    looked[c] = *std::min_element(group, group + 4);
  }
  return looked;
}

// What a source's first half looks up for each code: per band j = 1 … 62 against the codes of
// bands j − 1, j and j + 1; per group against the codes of Σhi3 and Σlo3.
struct SourceLookups {
  std::vector<Terms> below, own, above;  // index j − 1
  std::vector<Terms> high, low;          // index g
};

SourceLookups LookupsOf(const uint16_t* b, const CodeScale* scales, uint32_t s, Lookups lookups) {
  SourceLookups out;
  auto bandTerms = [&](int32_t j, int32_t k, int64_t weight) {
    Terms terms;
    for (int32_t c = 0; c < 128; ++c) terms.push_back(Term(weight * Gap(b[j], scales[k], c), s));
    return LookedUp(terms, lookups);
  };
  for (int32_t j = 1; j <= 62; ++j) {
    out.below.push_back(bandTerms(j, j - 1, 25));
    out.own.push_back(bandTerms(j, j, 1));
    out.above.push_back(bandTerms(j, j + 1, 25));
  }
  for (int32_t g = 0; g < 32; ++g) {
    int64_t sum = 0;
    for (int32_t j = 63 + 16 * g; j <= std::min(78 + 16 * g, 562); ++j) sum += b[j];
    const CodeScale& highScale = scales[64 + 2 * g];
    const CodeScale& lowScale = scales[65 + 2 * g];
    // The sum above the end of Σhi3's interval, or below the start of Σlo3's.
    Terms aboveEnd, belowStart;
    for (int32_t c = 0; c < 128; ++c) {
      const int64_t end = c == kCodeLevels - 1
                              ? INT64_MAX
                              : std::max<int64_t>(highScale.start[c], int64_t{highScale.start[c + 1]} - 1);
      aboveEnd.push_back(Term(std::max<int64_t>(0, sum - end), s));
      belowStart.push_back(Term(std::max<int64_t>(0, int64_t{lowScale.start[c]} - sum), s));
    }
    out.high.push_back(LookedUp(aboveEnd, lookups));
    out.low.push_back(LookedUp(belowStart, lookups));
  }
  return out;
}

// A target half's terms in order: bands 1 … 62, then the groups.
std::vector<int32_t> HalfTerms(const SourceLookups& looked, const uint16_t* t,
                               const CodeScale* scales) {
  const std::vector<uint32_t> values = ReferenceRowValues(t);
  std::vector<int32_t> terms;
  for (int32_t j = 1; j <= 62; ++j) {
    terms.push_back(std::min({looked.below[j - 1][ReferenceCode(scales[j - 1], t[j - 1])],
                              looked.own[j - 1][ReferenceCode(scales[j], t[j])],
                              looked.above[j - 1][ReferenceCode(scales[j + 1], t[j + 1])]}));
  }
  for (int32_t g = 0; g < 32; ++g) {
    terms.push_back(looked.high[g][ReferenceCode(scales[64 + 2 * g], values[64 + 2 * g])] +
                    looked.low[g][ReferenceCode(scales[65 + 2 * g], values[65 + 2 * g])]);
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

std::vector<uint32_t> ReferenceBounds(const uint16_t* source, const SpectrumRecord* targets,
                                      int32_t count, const CodeScale* scales, uint32_t s,
                                      Lookups lookups) {
  const SourceLookups looked = LookupsOf(source, scales, s, lookups);
  std::vector<uint32_t> bounds;
  for (int32_t i = 0; i < count; ++i) {
    const std::vector<int32_t> terms = HalfTerms(looked, targets[i].bands, scales);
    // Terms in pairs held in a byte, pairs summed in 16 bits, both saturating.
    int32_t sum = 0;
    for (size_t k = 0; k + 1 < terms.size(); k += 2)
      sum = Saturate(sum + Saturate(terms[k] + terms[k + 1], 255), 65535);
    bounds.push_back(static_cast<uint32_t>(sum));
  }
  return bounds;
}

}  // namespace mb::test
