#pragma once
// The controller of the home scene "home": the small 3D room that the shop
// and the reward screen show. Every character item stands at the placement
// named like it; the worn hero and girl stand in front of the camera on the
// highlight layer. The room turns about the vertical axis while the player
// drags or holds an arrow, and turns by itself, the shorter way, toward a
// character or decoration the player picks. Three views: home (both virtual
// cameras at priority 0), shop (`shopCamera` at 100) and the pin preview
// (`pinCamera` at 100); the camera rig blends between them. A tap on a
// standing character makes it giggle.
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/events/EventInterfaces.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/VirtualCamera.h"
#include "shop/models/PinShape.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopPet.h"

class ShopScene : public platform::MonoBehaviour,
                  public platform::IPointerDownHandler,
                  public platform::IPointerUpHandler,
                  public platform::IDragHandler,
                  public platform::IPointerClickHandler {
 public:
  static constexpr float SPACING = 0.35f;       // half the distance between the two front characters
  static constexpr float RAYCAST_DIST = 10.0f;  // reach of the tap-to-giggle ray
  static constexpr int32_t CHOSEN_PRIORITY = 100;
  static constexpr const char* OUTLINE_GLOBAL = "_MaximizeOutline";
  static constexpr const char* HIGHLIGHT_LAYER = "Highlight";
  static constexpr const char* CHARACTER_LAYER = "Character";

  struct ItemPlacement : platform::Serializable {
    std::string name;                          // a shop item name
    platform::Ref<platform::Transform> point;  // that item's spot and orientation in the room
    void Fields(platform::FieldVisitor& v) override { v("name", name)("point", point); }
  };

  std::vector<ItemPlacement> itemPlacements;
  platform::Ref<platform::Transform> characterRoot;
  platform::Ref<platform::Transform> petRoot;
  platform::Ref<platform::Transform> itemRoot;
  platform::Ref<ShopCharacter> activeGuy;
  platform::Ref<ShopCharacter> activeGirl;
  std::map<std::string, platform::Ref<ShopCharacter>> cachedCharacters;
  platform::Ref<ShopPet> activePet;
  platform::Ref<platform::GameObject> root;
  platform::Ref<platform::VirtualCamera> shopCamera;
  platform::Ref<platform::VirtualCamera> pinCamera;
  platform::Ref<PinShopItem> pinShopItem;
  platform::Ref<platform::Transform> cameraRoot;
  float cameraAngle = 0.0f;
  float cameraRange = 180.0f;
  int rotateDirection = 0;
  float rotateSpeed = 90.0f;
  float autoRotateSpeed = 240.0f;
  platform::Vector3 characterOffset;
  bool autoRotation = false;
  float autoCameraAngle = 0.0f;
  bool hasShop = false;
  bool hasShown = false;
  float screenWidth = 1.0f;
  bool isDragging = false;
  float startDraggingX = 0.0f;
  uint32_t layerMask = 0xffffffffu;
  int highlightLayer = -1;
  int characterLayer = -1;
  platform::Ref<platform::GameObject> easterEgg;
  bool isShowDialog = false;

  // ---- showing
  void Show();
  void Hide();
  void Clear() {}

  // ---- front spots, in world space (the camera root's space turned out)
  platform::Vector3 GetGuyPosition() const;
  platform::Vector3 GetGirlPosition() const;
  platform::Vector3 GetGuyPinPosition() const;
  platform::Vector3 GetGirlPinPosition() const;

  // ---- characters and decorations
  // The spot of the first placement named `name`; none when there is none.
  platform::Transform* GetItemPoint(const std::string& name) const;
  // The cached character of that item, or a new one from its template.
  ShopCharacter* GetCharacter(const std::string& name, const std::string& prefabPath);
  void AddCachedChacter(const std::string& name, const std::string& prefabPath);
  void SetGuy(const std::string& name, const std::string& prefabPath);
  void SetGirl(const std::string& name, const std::string& prefabPath);
  void AddItem(const std::string& name, const std::string& prefabPath);
  void SelectItem(const std::string& name);
  void SetPet(const std::string& prefabPath);
  void ClearPet();

  // ---- the hero's bubble and the cheer
  void ShowDialog();
  void TriggerCheer();

  // ---- views
  void OpenShop();
  void HideShop();
  void SelectPinShop();
  void DeselectPinShop();
  void ActiveNormalShopCamera();
  void OpenATTView(bool show);
  void SwitchHatItem();
  void SwitchPinItem();
  static void SetLayer(const std::vector<platform::Ref<platform::Renderer>>& renderers, int layer);

  // ---- turning
  // Starts the automatic turn toward `spot` (the camera root then looks at it).
  void RotateToward(const platform::Vector3& spot);
  void UpdateCharacterPosition();
  void UpdateAllCharactersRotation();
  void MoveActiveOut();
  void MoveActiveIn();
  // Both worn characters onto `layer`, walking to their spots.
  void MoveActivePair(int layer, const platform::Vector3& guyTo, const platform::Vector3& girlTo);

  // ---- pointer handling (the room's pointer events)
  void OnPointerDown(platform::PointerEventData* eventData) override;
  void OnDrag(platform::PointerEventData* eventData) override;
  void OnPointerUp(platform::PointerEventData* eventData) override;
  void OnPointerClick(platform::PointerEventData* eventData) override;
  // The tap-to-giggle ray from `from` toward `toward`: the character it hits
  // giggles. Returns the character hit (none when the ray hit no character).
  ShopCharacter* GiggleAlong(const platform::Vector3& from, const platform::Vector3& toward);

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void SetPriority(platform::VirtualCamera* camera, int32_t priority);
  int32_t Priority(const platform::VirtualCamera* camera) const;
  void SendHome(ShopCharacter* character);
  platform::Vector3 FrontSpot(float x) const;
  platform::Vector3 ActiveCameraPosition() const;
};
