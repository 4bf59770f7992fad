// The target-voice buffers are filled whole by a build or a load: faulting their 700 MB in
// 4 KiB pages costs more than the copy itself, and the search reads records all over them.
// So they are backed by huge pages where the kernel offers them (transparent huge pages on
// request). Only the page size changes, never a value.
#pragma once

namespace mb {

// Asks for huge pages over TVSamples, TVFilteredSamples and TVSpectra; pages already touched
// keep their size. Harmless to call again; without the kernel's support nothing changes.
void MB_TV_AdviseHugePages();

}  // namespace mb
