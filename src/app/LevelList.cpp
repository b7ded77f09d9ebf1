/*
 * Walks a fixed list of names by position. UpdateLevelList hashes each name and keeps the indices
 * of those missing from the played set; levelIndexPos then points into these indices, not into the
 * list itself. It may be negative before the start or lie past the last index, so the getters test
 * it before they use it. TakeList has to come before UpdateLevelList, which leaves the position
 * alone.
 */
#include "app/LevelList.h"

namespace {
const std::vector<std::string> kNoNames;
}

bool LevelList::TakeList(const std::optional<std::vector<std::string>>& list) {
  // An absent list changes nothing, so a later call can still supply one; a present but empty list
  // counts as taken.
  if (levelList) return false;
  levelList = list;
  return levelList.has_value();
}

const std::vector<std::string>& LevelList::Names() const { return levelList ? *levelList : kNoNames; }

void LevelList::UpdateLevelList(const std::set<LevelHash>& played) {
  if (!levelList) {
    levelHashList.reset();
    return;
  }
  levelIndices.clear();
  numPlayedLevels = 0;
  levelHashList.emplace();
  levelHashList->reserve(levelList->size());
  for (size_t i = 0; i < levelList->size(); ++i) {
    const LevelHash hash = LevelHash::Of((*levelList)[i]);
    levelHashList->push_back(hash);
    if (played.count(hash))
      ++numPlayedLevels;
    else
      levelIndices.push_back(static_cast<int>(i));
  }
  // With 10 names and 3 of them played, 7 are left and the run starts at number 10 - 7 + 1 = 4.
  startLevelNumber = ListLength() - UnplayedCount() + 1;
}

std::string LevelList::GetLevelName() const {
  if (levelIndexPos < 0 || !levelList) return {};
  if (levelIndexPos >= UnplayedCount()) return levelList->empty() ? std::string() : levelList->back();
  return (*levelList)[static_cast<size_t>(levelIndices[static_cast<size_t>(levelIndexPos)])];
}

int LevelList::GetLevelNumber() const {
  if (levelIndexPos < UnplayedCount()) return levelIndexPos + startLevelNumber;
  return ListLength();
}

int LevelList::GetLevelIndex() const {
  if (levelIndexPos < 0) return -1;
  if (levelIndexPos >= UnplayedCount()) return ListLength();
  return levelIndices[static_cast<size_t>(levelIndexPos)] + 1;
}

std::string LevelList::GetLastLevelName() const {
  if (levelIndexPos < 0 || !levelList || levelList->empty()) return {};
  if (levelIndexPos == 0) return levelList->front();
  const int prev = levelIndexPos - 1;
  if (prev >= UnplayedCount()) return {};
  return (*levelList)[static_cast<size_t>(levelIndices[static_cast<size_t>(prev)])];
}

bool LevelList::DropCurrent() {
  if (levelIndexPos < 0 || levelIndexPos >= UnplayedCount()) return false;
  // Indices {2, 5, 7} at position 1 become {2, 7}, so the same position now means entry 7.
  levelIndices.erase(levelIndices.begin() + levelIndexPos);
  return true;
}

// Past the last unplayed entry: the list has been played through and the
// last entry comes round again.
bool LevelList::IsAtEndLevel() const { return levelIndexPos >= UnplayedCount(); }

std::optional<LevelHash> LevelList::UnplayedHashAt(int pos) const {
  if (pos < 0 || pos >= UnplayedCount() || !levelHashList) return std::nullopt;
  return (*levelHashList)[static_cast<size_t>(levelIndices[static_cast<size_t>(pos)])];
}
