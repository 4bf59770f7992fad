/*
 * Builds the search index in steps that the workers split by block range. Each worker measures row
 * maxima over a sample of its records. The merged maxima then set each row's code scale and a
 * value-to-code lookup, and each worker codes its blocks and stores the records' sample offsets.
 * MB_SetIndexScales must run between measuring and coding, because coding reads the lookup that it
 * fills.
 */
#include "engine/synthesis/search_index.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/synthesis/match_context.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

constexpr uint32_t kLookupEntries = 65536;
// The row scales are taken from every 16th record: a value above a row's largest measured one
// still has a code, the last, whose interval is open upwards.
constexpr int32_t kMeasureStep = 16;

// Band rows give each value its own lookup entry; group rows share one entry per kGroupRowStep
// values.
uint32_t RowStep(int32_t row) { return row < kCodedBands ? 1 : kGroupRowStep; }

// Starts spaced by squares from 0 up to `maximum`, each a multiple of `step`.
CodeScale ScaleUpTo(uint32_t maximum, uint32_t step) {
  CodeScale scale;
  // units counts the steps up to and including the maximum, and code c starts at
  // step·⌊units·c²/levels²⌋. For illustration, with four levels, maximum 99 and step 1, the starts
  // are 0, 6, 25 and 56.
  const uint64_t units = maximum / step + 1;
  for (int32_t c = 0; c < kCodeLevels; ++c) {
    const uint64_t square = static_cast<uint64_t>(c) * c;
    scale.start[c] = static_cast<uint32_t>(step * ((units * square) / (kCodeLevels * kCodeLevels)));
  }
  return scale;
}

// lookup[v / step] = MB_CodeOf(scale, v) for every v the lookup holds: the starts are
// multiples of the step.
void FillCodeLookup(const CodeScale& scale, uint32_t step, uint8_t* lookup) {
  for (int32_t c = 0; c < kCodeLevels; ++c) {
    // Clamping to the lookup size keeps every fill inside its 65536 entries; the last code fills
    // to the end.
    const uint32_t from = std::min(scale.start[c] / step, kLookupEntries);
    const uint32_t to = c + 1 < kCodeLevels ? std::min(scale.start[c + 1] / step, kLookupEntries)
                                            : kLookupEntries;
    std::fill(lookup + from, lookup + to, static_cast<uint8_t>(c));
  }
}

uint8_t CodeOfRow(int32_t row, uint32_t value) {
  // The lookup is indexed directly, so value / RowStep(row) must be below kLookupEntries.
  return SearchIndexCodeLookup[row][value / RowStep(row)];
}

// Records of the block range that the database holds.
int32_t FirstRecord(BlockRange blocks) { return blocks.first * kBlockRecords; }
int32_t EndRecord(BlockRange blocks, int32_t recordCount) {
  return std::min(blocks.end * kBlockRecords, recordCount);
}

}  // namespace

int32_t MB_IndexBlockCount(int32_t recordCount) {
  // Ceiling division; a negative count counts as empty. For example, 1025 records at 512 per block
  // give 3 blocks.
  return (std::max(recordCount, 0) + kBlockRecords - 1) / kBlockRecords;
}

BlockRange MB_WorkerBlocks(int32_t worker, int32_t recordCount) {
  const int32_t blocks = MB_IndexBlockCount(recordCount);
  // The ranges are contiguous and disjoint and cover every block. For example, 20 blocks over 8
  // workers give worker 0 blocks 0–1 and worker 1 blocks 2–4; with fewer than 8 blocks, some
  // ranges are empty.
  return {worker * blocks / kWorkerCount, (worker + 1) * blocks / kWorkerCount};
}

void MB_MeasureIndexRows(BlockRange blocks, int32_t recordCount, RowMaxima& maxima) {
  std::fill(std::begin(maxima.value), std::end(maxima.value), 0u);
  const auto rowValues = MB_ActiveKernels(kBoundKernels).rowValues;
  uint32_t values[kIndexRows];
  // Only the sampled records count, so a row may hold larger values than its measured maximum.
  for (int32_t i = FirstRecord(blocks); i < EndRecord(blocks, recordCount); i += kMeasureStep) {
    rowValues(TVSpectra[i].bands, values);
    for (int32_t row = 0; row < kIndexRows; ++row)
      maxima.value[row] = std::max(maxima.value[row], values[row]);
  }
}

void MB_SetIndexScales(const RowMaxima* maxima, int32_t count) {
  for (int32_t row = 0; row < kIndexRows; ++row) {
    uint32_t largest = 0;
    // With a count of zero, every row's maximum stays 0.
    for (int32_t w = 0; w < count; ++w) largest = std::max(largest, maxima[w].value[row]);
    SearchIndexScales[row] = ScaleUpTo(largest, RowStep(row));
    FillCodeLookup(SearchIndexScales[row], RowStep(row), SearchIndexCodeLookup[row]);
  }
}

void MB_CodeIndexBlocks(BlockRange blocks, int32_t recordCount) {
  const auto rowValues = MB_ActiveKernels(kBoundKernels).rowValues;
  uint32_t values[kIndexRows];
  for (int32_t b = blocks.first; b < blocks.end; ++b) {
    uint8_t(&rows)[kIndexRows][kBlockRecords] = SearchIndexCodes[b];
    for (int32_t lane = 0; lane < kBlockRecords; ++lane) {
      const int32_t i = b * kBlockRecords + lane;
      // Lanes past recordCount in the last block are coded from zero values, so every row of the
      // block is complete.
      if (i < recordCount) {
        rowValues(TVSpectra[i].bands, values);
      } else {
        std::fill(std::begin(values), std::end(values), 0u);
      }
      for (int32_t row = 0; row < kIndexRows; ++row) rows[row][lane] = CodeOfRow(row, values[row]);
    }
  }
  MB_StoreIndexOffsets(blocks, recordCount);
}

void MB_StoreIndexOffsets(BlockRange blocks, int32_t recordCount) {
  for (int32_t i = FirstRecord(blocks); i < EndRecord(blocks, recordCount); ++i)
    SearchIndexOffsets[i] = TVSpectra[i].sampleOffset;
}

}  // namespace mb
