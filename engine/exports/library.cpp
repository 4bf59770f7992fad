// The shared library MB_Engine_DLL: the whole engine, of which exports.map keeps only the
// 51 mb_sub_ functions visible.
