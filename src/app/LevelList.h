#pragma once
// The walk through the configured level list: which entries are still to
// play (in list order), where the run stands among them, and the name, number
// and index of the current level. The list is taken once and never replaced.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/LevelHash.h"

class LevelList {
 public:
  // Takes the list unless one was taken before; true when this call took it.
  bool TakeList(const std::optional<std::vector<std::string>>& list);
  bool HasList() const { return levelList.has_value(); }
  const std::vector<std::string>& Names() const;

  // Recounts the played entries against `played` and lists the others.
  void UpdateLevelList(const std::set<LevelHash>& played);

  void BeginLevel() { levelIndexPos = 0; }
  int GetLevelIndexPos() const { return levelIndexPos; }
  void SetLevelIndexPos(int pos) { levelIndexPos = pos; }
  // One step along the unplayed entries.
  void Advance() { ++levelIndexPos; }
  // Takes the current entry out of this run's unplayed entries without
  // counting it as played (a level that cannot be played): the next unplayed
  // entry takes its place, with its number. False when no entry is current.
  bool DropCurrent();

  // The scene of the level to play: empty without a list or before the start;
  // the last entry again once every entry has been played.
  std::string GetLevelName() const;
  // The number shown to the player.
  int GetLevelNumber() const;
  // The 1-based place of the current level in the list (-1 before the start).
  int GetLevelIndex() const;
  std::string GetLastLevelName() const;
  // No unplayed entry is left to play (the run is past the last one).
  bool IsAtEndLevel() const;
  // The hash of the unplayed entry at `pos`, none outside the unplayed entries.
  std::optional<LevelHash> UnplayedHashAt(int pos) const;

  int UnplayedCount() const { return static_cast<int>(levelIndices.size()); }
  int ListLength() const { return levelList ? static_cast<int>(levelList->size()) : 0; }
  int NumPlayedLevels() const { return numPlayedLevels; }
  int StartLevelNumber() const { return startLevelNumber; }
  // Levels finished, counting those played before this run.
  int FinishedLevelCount() const { return levelIndexPos + numPlayedLevels; }
  const std::vector<int>& LevelIndices() const { return levelIndices; }
  const std::optional<std::vector<LevelHash>>& LevelHashList() const { return levelHashList; }

 private:
  std::optional<std::vector<std::string>> levelList;
  std::optional<std::vector<LevelHash>> levelHashList;
  std::vector<int> levelIndices;
  int numPlayedLevels = 0;
  int startLevelNumber = 1;
  int levelIndexPos = 0;
};
