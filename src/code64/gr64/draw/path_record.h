// Path records of the display list (0x11 with Bezier segments, 0x12 with lines only) and path
// data blocks: the figures of a path object in 28.4 fixed-point device coordinates.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;

// Drawing kinds of the path record's flags.
enum PathKind : std::uint8_t {
  kPathStroke = 0,
  kPathFillAlternate = 1,
  kPathFillWinding = 2,
  kPathStrokeFillAlternate = 3,
  kPathStrokeFillWinding = 4,
  kPathClip = 5,
};
inline constexpr std::uint8_t kPathClosed = 0x08;
inline constexpr std::uint8_t kPathFigures = 0x10;
inline constexpr std::uint32_t kPathHeadSize = 28;
// Curves above which a path is handed back to the engine when the large-path switch is on.
inline constexpr std::uint32_t kLargePathCurves = 5000;

// The path record, or null when the path cannot be encoded or no room can be had; nothing of a
// failed record stays in the display list. A stroke with several figures of which one is closed
// goes out as one record per figure (the first of them is returned).
std::uint8_t* DListPutPath(Pdev* pdev, PATHOBJ* path, std::uint8_t kind);
std::uint8_t* DListPutFigurePaths(Pdev* pdev, PATHOBJ* path, std::uint8_t kind);

// The figures from offset 4 of `block` (`block_size` bytes) with the offsets added to every
// coordinate, the work count at offset 0: the length rounded up to 4, or 0 on failure.
std::uint32_t GrPathToBlock(Pdev* pdev, PATHOBJ* path, bool* closed, std::uint8_t* block, std::uint32_t block_size,
                            std::int32_t x_offset, std::int32_t y_offset);
// The room a path data block of `curves` curves may need; 0 when no block can be that large.
std::uint32_t GrPathBlockSize(Pdev* pdev, std::uint32_t curves);
// False only when the large-path switch is on and the path has more than 5,000 curves.
bool GrPathIsSmall(const Pdev* pdev, const PATHOBJ* path);

}  // namespace zema::gr
