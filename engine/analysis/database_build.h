// The target-voice database build: filter and shape TVSamples, then eight worker threads cut
// it into records (one every 96 samples, two frames 512 samples apart) in claim order.
#pragma once

namespace mb {

// mb_sub_046: the whole build; false (and nothing done) when a database is present.
bool MB_TV_BuildDatabase(bool a, bool b);

// mb_sub_017: the parallel spectrum analysis alone; sets TVSpectraCount and TVMeanLevel.
void MB_TV_GetSpectra();

}  // namespace mb
