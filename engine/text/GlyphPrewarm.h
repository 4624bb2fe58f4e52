#pragma once
// Components that show text implement GlyphSource, so that loading a scene renders their glyphs
// into the atlas before the first frame instead of stalling on it. The hook subscribes to scene
// loads once per run; TextRenderer installs it, and any text component may call it too.
namespace yl {

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual void PrewarmGlyphs() = 0;
};

void InstallGlyphPrewarm();
// Every GlyphSource of the loaded scenes, inactive ones included.
void PrewarmSceneGlyphs();

}  // namespace yl
