// The fuzz build compiles stb's decoder from its header, with the fuzzer's coverage and the
// sanitizers, in place of the packaged library: the executable's definitions take precedence over
// the shared library's, so the mutator sees inside the PNG and JPEG decoders.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
