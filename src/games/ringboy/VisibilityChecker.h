#pragma once
// 2D visibility on the hide-and-seek floor. Ground points are the (x, z) pairs
// of world positions; angles are degrees in [0, 360) from +x towards +z. The
// checker holds the wall segments (obstacle outlines plus the level's border),
// partitions them once into a BSP tree and answers, for a viewer point, which
// angular ranges are seen and which wall closes each of them.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

namespace RingBoyGame {

// One seen angular range and the wall line that closes it.
struct VisibleArc {
  platform::Vector2 angleRange;  // x: start angle, y: end angle, 0 <= x <= y <= 360
  platform::Vector2 leftPoint;   // the wall line's point at the end angle
  platform::Vector2 rightPoint;  // the wall line's point at the start angle

  VisibleArc() = default;
  VisibleArc(platform::Vector2 range, platform::Vector2 leftPoint, platform::Vector2 rightPoint)
      : angleRange(range), leftPoint(leftPoint), rightPoint(rightPoint) {}
  VisibleArc(platform::Vector2 range, platform::Vector2 p, platform::Vector2 p0, platform::Vector2 p1);
};

struct VisibleArcComparer {
  bool operator()(const VisibleArc& a, const VisibleArc& b) const { return a.angleRange.x < b.angleRange.x; }
};

// A piece of wall segment `index` from parameter s to t (p0 + (p1 - p0) * u).
struct BSPTreeSegment {
  int index = 0;
  float s = 0;
  float t = 1;
};

struct BSPTreeNode {
  std::vector<BSPTreeSegment> data;  // data[0] divides; the rest lie on its line
  BSPTreeNode* left = nullptr;       // in front of the divider
  BSPTreeNode* right = nullptr;      // behind it
  ~BSPTreeNode();
};

using VisibleSegmentList = std::vector<std::pair<int, platform::Vector2>>;
using AngleRangeList = std::vector<platform::Vector2>;

class BSPTree {
 public:
  enum class SplitType : int32_t { SPLIT_FRONT = 0, SPLIT_BACK = 1, COLLINEAR = 2, FRONT = 3, BACK = 4 };

  struct SegmentData {
    platform::Vector2 p0, p1;
    platform::Vector2 normal;
    platform::Vector2 dir;
    platform::Vector2 vNormal0, vNormal1;
  };

  BSPTreeNode* root = nullptr;
  std::vector<SegmentData> segments;

  BSPTree(const std::vector<platform::Vector2>& points, const std::vector<std::pair<int, int>>& segmentIndices);
  ~BSPTree();
  BSPTree(const BSPTree&) = delete;
  BSPTree& operator=(const BSPTree&) = delete;

  void GenerateTree();

  void GetVisibleSegment(platform::Vector2 p, VisibleSegmentList& visibleSegments, AngleRangeList& visibleAngles);
  bool GetVisibleSegment(platform::Vector2 p, BSPTreeNode* node, VisibleSegmentList& visibleSegments,
                         AngleRangeList& visibleAngles);
  bool GetVisibleSplitSegment(platform::Vector2 p, BSPTreeNode* node, VisibleSegmentList& visibleSegments,
                              AngleRangeList& visibleAngles);
  static bool AddVisibleSegment(float a0, float a1, int index, VisibleSegmentList& visibleSegments,
                                AngleRangeList& visibleAngles);
  static bool AddVisibleSegmentOrdered(float a0, float a1, int index, VisibleSegmentList& visibleSegments,
                                       AngleRangeList& visibleAngles);
  static bool CheckFullView(const AngleRangeList& visibleAngles);

  int GetBestDivideIndex(const BSPTreeNode& node) const;
  SplitType GetSplitType(int splitSegment, int targetSegment, float s, float t) const;
  float Split(int splitSegment, int targetSegment) const;

  bool CheckPointVisible(platform::Vector2 p, platform::Vector2 p0, const AngleRangeList& visibleAngles) const;

  void Print() const;
  void PrintNode(const BSPTreeNode* node, int level) const;

 private:
  void Subdivide(BSPTreeNode* node);
  platform::Vector2 PointAt(int index, float u) const;
};

class VisibilityChecker {
 public:
  float width;
  float height;
  BSPTree* bspTree = nullptr;
  std::vector<platform::Vector2> points;
  std::vector<platform::Vector2> segmentNormals;
  std::vector<std::pair<int, int>> segments;
  VisibleSegmentList visibleSegments;
  AngleRangeList visibleAngles;
  VisibleArcComparer visibleArcComparer;

  VisibilityChecker(int width, int height);
  ~VisibilityChecker();
  VisibilityChecker(const VisibilityChecker&) = delete;
  VisibilityChecker& operator=(const VisibilityChecker&) = delete;

  // Appends a closed polygon. Repeated consecutive points (also the last
  // repeating the first) are dropped; a polygon left with fewer than two
  // points is refused with a logged error. Returns whether it was added.
  bool AddPolygon(const std::vector<platform::Vector2>& polygon);
  void SetupFinalize();
  void GenerateBSPTree();
  void GetVisibility(platform::Vector2 pos, std::vector<VisibleArc>& out);

 private:
  std::vector<platform::Vector2> cleaned_;
};

}  // namespace RingBoyGame
