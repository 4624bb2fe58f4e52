#pragma once
// The character library: every character and component the game can show, how they split and
// fuse, and their pictures. Filled once at boot from the "word" package; read-only afterwards.
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "game/chars/WordInfo.h"
#include "game/core/IManager.h"

class ABManager;
namespace yl {
class AssetPackage;
}

class WordLibraryManager : public yl::Component, public IManager {
 public:
  static constexpr const char* TableAssetName = "WordAll";

  // Loads the "word" package through the root's ABManager and indexes its table. A missing
  // package or an unreadable table is logged and leaves the library empty but ready, so the
  // boot goes on.
  void Init() override;

  // The entry named exactly strChar, or null (logged). Entries live as long as the table.
  const WordInfo* GetWordInfo(const std::string& strChar) const;
  // The same without the error line, for callers that only ask.
  const WordInfo* FindWordInfo(const std::string& strChar) const;
  // The character the two fuse into, whatever their order; the earliest entry wins.
  const WordInfo* GetFuseWordInfo(const std::string& char1, const std::string& char2) const;
  // True when charStr has an entry with both split components; wordInfo gets it, else null.
  bool CheckCharCanCut(const std::string& charStr, const WordInfo*& wordInfo) const;
  // The picture named strChar: cached after the first load; a missing one is logged every time.
  std::optional<yl::Sprite> GetWordSprite(const std::string& strChar);
  // Forgets the cached pictures; the table and the package stay.
  void Dispose();

  const WordList& WordInfos() const { return wordInfos_; }
  // Replaces the table and indexes it again (the first of a duplicated name is kept).
  void SetWordInfos(WordList list);
  // Where pictures come from: the package Init loaded, or one given directly.
  yl::AssetPackage* ABWord() const { return abWord_; }
  void SetABWord(yl::AssetPackage* p) { abWord_ = p; }

  size_t CachedSpriteCount() const { return dict_Word.size(); }

 private:
  void Index();
  yl::AssetPackage* WordPackage();

  WordList wordInfos_;
  std::unordered_map<std::string, const WordInfo*> dictWordInfo;
  std::unordered_map<std::string, yl::Sprite> dict_Word;
  yl::AssetPackage* abWord_ = nullptr;
  yl::Ref<ABManager> abManager_;
  bool initCalled_ = false;
};
