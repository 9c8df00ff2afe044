// The source and bin folders of the build, for tests, fuzz targets and the seed maker, which the
// build puts in front of each of their files. The folders are answered by one small object of
// each build tree (zema_build_paths.cpp.in) instead of being spelled in every compile command, so
// the objects of two clones are compiled by the same command and the compiler cache serves both.
#pragma once

extern "C" const char* ZemaBuildSourceDir();
extern "C" const char* ZemaBuildBinDir();

#define ZEMA_SOURCE_DIR_PATH ZemaBuildSourceDir()
#define ZEMA_BIN_DIR_PATH ZemaBuildBinDir()
