// Path objects: subpaths of lines and Bézier curves in 28.4 fixed point, as a driver enumerates
// them, and flattened into polygons for the engine's own fills and strokes.
#pragma once

#include <memory>
#include <vector>

#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {

inline constexpr ULONG kPathTag = 0x48544150;  // 'PATH'

struct PathRecord {
  FLONG flags;
  std::vector<POINTFIX> points;
};

struct PathObject {
  PATHOBJ po{};
  LiveMark live{this, kPathTag};
  std::vector<PathRecord> records;
  size_t next = 0;
  bool engine_owned = false;  // made for a driver, which gives it back with EngDeletePath
};

class WINSIM_API PathBuilder {
 public:
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  void Close();  // closes the current figure
  std::unique_ptr<PathObject> Finish();

 private:
  void Append(FLONG kind, std::initializer_list<POINTFIX> points);
  std::vector<PathRecord> records_;
  bool open_ = false;
  POINTFIX start_{};
};

struct Figure {
  std::vector<PointF> points;  // device pixels
  bool closed = false;
};
// The path's figures with every curve flattened to lines. Only the pixels inside `window` are
// drawn from them: a curve whose control points all lie on one side of it is taken as its chord,
// and the lines a path's curves make together are limited, so that a path of any size and
// reach flattens in bounded time and memory.
WINSIM_API std::vector<Figure> Flatten(PATHOBJ* po, const RECTL& window);

// The pixels inside `window` that a fill (FP_ALTERNATEMODE or FP_WINDINGMODE) or a stroke of the
// path covers.
WINSIM_API std::vector<Span> FillSpans(PATHOBJ* ppo, FLONG flOptions, const RECTL& window);
WINSIM_API std::vector<Span> StrokeSpans(PATHOBJ* ppo, const LINEATTRS& la, const RECTL& window);
// Where the engine draws on a surface for a clip: the surface cut to the clip's bounds.
WINSIM_API RECTL EngineWindow(SURFOBJ* pso, CLIPOBJ* pco);

}  // namespace winsim::ddi
