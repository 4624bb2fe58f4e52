/*
 * Loads the character table, indexes it by name and answers lookups, fusions and splits from it;
 * pictures are read on demand. Init parses the table and passes it to SetWordInfos, which calls
 * Index. The index and the lookups give out pointers into wordInfos_, so replacing the table ends
 * the pointers given out before. GetWordSprite goes another way: it tries its own cache, then the
 * package, and stores what it decoded.
 */
#include "game/chars/WordLibraryManager.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Registry.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/core/JsonObjectUtility.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(WordLibraryManager);

namespace {
// A recipe needs both halves; an entry without one is no recipe at all (otherwise two empty
// strings would "fuse" into the first plain component of the table).
bool IsPair(const std::string& a, const std::string& b, const std::string& h1, const std::string& h2) {
  if (h1.empty() || h2.empty()) return false;
  return (a == h1 && b == h2) || (a == h2 && b == h1);
}
}  // namespace

void WordLibraryManager::Init() {
  // Loading again would replace the table under the pointers that callers may still hold.
  if (initCalled_) {
    LLog::LogWarning("WordLibraryManager: 字库已经初始化, 忽略重复的 Init");
    return;
  }
  initCalled_ = true;

  GameManager* gm = GameManager::Ins();
  abManager_ = gm ? gm->AbManager() : nullptr;
  // ABManager's own Init has to run before this, as it sets the folder that packages are opened
  // from.
  abWord_ = abManager_ ? abManager_->LoadABSync(ABManager::word) : nullptr;
  if (!abManager_) LLog::LogError("WordLibraryManager: 没有 ABManager, 无法加载字库");

  WordList list;
  if (abWord_) {
    if (auto text = abWord_->ReadText(TableAssetName)) {
      try {
        list = JsonObjectUtility::FormJson<WordList>(*text);
      } catch (const std::exception& e) {
        LLog::LogError(fmt::format("WordLibraryManager: 无法解析字库表 {}: {}", TableAssetName, e.what()));
      }
    } else {
      LLog::LogError(fmt::format("WordLibraryManager: 字库包中没有 {}", TableAssetName));
    }
  } else if (abManager_) {
    LLog::LogError("WordLibraryManager: 无法加载字库包 word");
  }
  // Reached on the failure paths too, with an empty list, so the index always matches the table.
  SetWordInfos(std::move(list));
  IsInitDown = true;
  LLog::Log(fmt::format("字库系统初始化完成 总共有{0}个字", dictWordInfo.size()), ColorType::Lime);
}

void WordLibraryManager::SetWordInfos(WordList list) {
  wordInfos_ = std::move(list);
  Index();
}

// Must run after each change to the vector, since the map points at its elements and a
// reallocation would leave those pointers dangling.
void WordLibraryManager::Index() {
  dictWordInfo.clear();
  dictWordInfo.reserve(wordInfos_.listWordInfos.size());
  for (const WordInfo& w : wordInfos_.listWordInfos) {
    // emplace does not overwrite, so the first entry of a name stays; a later duplicate is missing
    // from the index but still takes part in the fusion scan.
    if (!dictWordInfo.emplace(w.Name, &w).second)
      LLog::LogError(fmt::format("字库中有重复的文字: {} (保留第一个)", w.Name));
  }
}

const WordInfo* WordLibraryManager::FindWordInfo(const std::string& strChar) const {
  auto it = dictWordInfo.find(strChar);
  return it == dictWordInfo.end() ? nullptr : it->second;
}

const WordInfo* WordLibraryManager::GetWordInfo(const std::string& strChar) const {
  if (const WordInfo* w = FindWordInfo(strChar)) return w;
  LLog::LogError("Json文字系统中没有该文字:" + strChar + "  " +
                 fmt::format("The given key '{}' was not present in the dictionary.", strChar));
  return nullptr;
}

// Scans in table order and tries both recipes of an entry before moving on, so an earlier entry's
// second recipe beats a later entry's first. Comp3 and Comp4 count only when IsCompose2 is set.
const WordInfo* WordLibraryManager::GetFuseWordInfo(const std::string& char1, const std::string& char2) const {
  for (const WordInfo& w : wordInfos_.listWordInfos) {
    if (IsPair(char1, char2, w.Comp1, w.Comp2)) return &w;
    if (w.IsCompose2 && IsPair(char1, char2, w.Comp3, w.Comp4)) return &w;
  }
  return nullptr;
}

bool WordLibraryManager::CheckCharCanCut(const std::string& charStr, const WordInfo*& wordInfo) const {
  const WordInfo* w = GetWordInfo(charStr);
  if (w && !w->Comp1.empty() && !w->Comp2.empty()) {
    wordInfo = w;
    return true;
  }
  // Clears the output, so a caller that reuses its variable is not left with the entry of an
  // earlier call.
  wordInfo = nullptr;
  return false;
}

// Without a manager the package set through SetABWord stays in use; with one, the manager's answer
// replaces it, even when that is null.
yl::AssetPackage* WordLibraryManager::WordPackage() {
  // The loader keeps the package; asking it again follows an unload and reload.
  if (abManager_) abWord_ = abManager_->LoadABSync(ABManager::word);
  return abWord_;
}

std::optional<yl::Sprite> WordLibraryManager::GetWordSprite(const std::string& strChar) {
  if (auto it = dict_Word.find(strChar); it != dict_Word.end()) return it->second;

  yl::Sprite sprite;
  // The table sits in the same package as the pictures, so its name is kept away from the decoder.
  if (yl::AssetPackage* pkg = WordPackage(); pkg && !strChar.empty() && strChar != TableAssetName &&
                                             pkg->HasAsset(strChar)) {
    if (auto bytes = pkg->ReadBytes(strChar)) {
      if (SDL_Surface* s = yl::DecodePicture(*bytes, "word/" + strChar))
        sprite = yl::Sprite::Whole(yl::Texture::FromSurface(s, "word/" + strChar));
    }
  }
  if (!sprite.valid()) {
    LLog::LogError(strChar + ": 该文字不存在文字图片");
    return std::nullopt;
  }
  sprite.name = strChar;
  dict_Word.emplace(strChar, sprite);
  return sprite;
}

void WordLibraryManager::Dispose() { dict_Word.clear(); }
