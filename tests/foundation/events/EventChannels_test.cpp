// Event channels: raise order, registration that follows enable and disable,
// listeners that change the list from inside a raise, payloads reaching the
// bound methods, dispatchers, and channels shared by resource path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/events/AudioClipEvent.h"
#include "foundation/events/BasicEvent.h"
#include "foundation/events/BoolEvent.h"
#include "foundation/events/EventListener.h"
#include "foundation/events/FloatEvent.h"
#include "foundation/events/IntEvent.h"
#include "foundation/events/RectEvent.h"
#include "foundation/events/StringArrayEvent.h"
#include "foundation/events/StringEvent.h"
#include "foundation/events/TextureEvent.h"
#include "foundation/events/VectorEvent.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace LumaFox;

namespace {

// What the bound methods heard, as "<object>:<value>" lines.
std::vector<std::string> heard;

std::string Text(bool b) { return b ? "true" : "false"; }
std::string Text(int v) { return std::to_string(v); }
// Stream output drops trailing zeros, so 2.5f reads "2.5" and 1.0f reads "1"; std::to_string would
// give "2.500000", and the expected lines rely on the short form.
std::string Text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The target of the listeners' callback lists in these tests.
class Recorder : public MonoBehaviour {
 public:
  // Every handler ends here, so one call adds one line. The order tests cut a line at its first
  // colon to get the object back, so object names in those tests must not contain a colon.
  void Note(const std::string& v) { heard.push_back(gameObject()->name + ":" + v); }
  void OnNone() { Note("-"); }
  void OnBool(bool v) { Note(Text(v)); }
  void OnInt(int v) { Note(Text(v)); }
  void OnFloat(float v) { Note(Text(v)); }
  void OnString(std::string v) { Note(v); }
  // The separator goes in front of each later item: {"a", "b"} builds "a", then "a,b".
  void OnStrings(std::vector<std::string> v) {
    std::string all;
    for (auto& s : v) all += (all.empty() ? "" : ",") + s;
    Note(all);
  }
  void OnVector(Vector3 v) { Note(Text(v.x) + "," + Text(v.y) + "," + Text(v.z)); }
  void OnRect(Rect r) { Note(Text(r.x) + "," + Text(r.y) + "," + Text(r.width) + "," + Text(r.height)); }
  // Takes the base type, so a binding can hand it a clip as well as a plain object; a null pointer
  // is noted as "none".
  void OnObject(Object* o) { Note(o ? o->name : "none"); }
  void OnTexture(Texture2D* t) { Note(t ? t->name : "none"); }
  void OnClip(AudioClip* c) { Note(c ? c->name : "none"); }
};

// Runs during static initialization, before any test. Bindings find a handler by the string given
// here, and the scene JSON below names the type as "Tests.EventRecorder", so renaming either means
// changing those strings too.
const auto kRegisterRecorder = Register<Recorder>("Tests.EventRecorder")
                                   .Method("OnNone", &Recorder::OnNone)
                                   .Method("OnBool", &Recorder::OnBool)
                                   .Method("OnInt", &Recorder::OnInt)
                                   .Method("OnFloat", &Recorder::OnFloat)
                                   .Method("OnString", &Recorder::OnString)
                                   .Method("OnStrings", &Recorder::OnStrings)
                                   .Method("OnVector", &Recorder::OnVector)
                                   .Method("OnRect", &Recorder::OnRect)
                                   .Method("OnObject", &Recorder::OnObject)
                                   .Method("OnTexture", &Recorder::OnTexture)
                                   .Method("OnClip", &Recorder::OnClip);

// A null argument leaves the method to receive the raised payload. Any other value is fixed and
// takes the payload's place: SetActive bound with false switches an object off even when the
// channel raises true.
EventBinding Bind(Object* target, const std::string& method, Json arg = nullptr) {
  EventBinding b;
  b.target = target;
  b.method = method;
  b.argument = std::move(arg);
  return b;
}

// A listener on its own object, wired to a recorder there, enabled at the end
// so that it registers with its channel.
template <class L, class C>
L* MakeListener(const std::string& name, C* channel, const std::string& method) {
  GameObject* go = GameObject::Create(name);
  // Switched off while the parts are put together, so that the listener is not enabled while its
  // Event is still unset.
  go->SetActive(false);
  Recorder* rec = go->AddComponent<Recorder>();
  L* listener = go->AddComponent<L>();
  listener->Event = channel;
  // The recorder is the first binding. Tests that append a SetActive binding count on this: the
  // listener's line is noted before the list changes.
  listener->Response.bindings.push_back(Bind(rec, method));
  // Registration happens here, so the order of MakeListener calls is the order of the channel's
  // list.
  go->SetActive(true);
  return listener;
}

// Not reset between tests, so the numbers run on through the whole program and no two channels
// made here share a path.
int channelCount = 0;  // one path per channel made, whatever its type

// Makes a channel and hands it to the current engine's resources, which own it from then on.
// Callers get a plain pointer that they must not delete, and an engine must exist when this is
// called.
template <class C>
C* NewChannel() {
  int& n = channelCount;
  auto owned = std::make_unique<C>();
  // Taken before the move below, which leaves the unique_ptr empty.
  C* raw = owned.get();
  Engine::Current()->resources().Put("Tests/Channel" + std::to_string(n++), typeid(DataAsset), std::move(owned));
  return raw;
}

// The engine is a member, so each test gets a fresh one. The heard list is global and outlives the
// fixture, which is why SetUp has to empty it.
class EventChannels : public ::testing::Test {
 protected:
  void SetUp() override { heard.clear(); }
  testing_support::TestEngine t;
};

// ---- raise order

template <class C, class L, class... P>
std::vector<std::string> OrderOfThree(const char* method, P... payload) {
  // A new channel for each call keeps cases apart: the A, B and C of earlier cases still exist,
  // but they listen to other channels and stay silent here.
  C* channel = NewChannel<C>();
  for (const char* n : {"A", "B", "C"}) MakeListener<L>(n, channel, method);
  heard.clear();
  channel->Raise(payload...);
  std::vector<std::string> names;
  // Keeps only the object's name: "C:true" becomes "C", whatever the payload looked like.
  for (auto& h : heard) names.push_back(h.substr(0, h.find(':')));
  return names;
}

// Each table row builds its own channel with A, B and C registered in that order, raises once and
// returns the names heard. Only the string channel is expected to walk from the front; code that
// depends on callback order must know which kind of channel it has.
TEST_F(EventChannels, RaiseCallsListenersLastToFirstExceptTheStringChannel) {
  const std::vector<std::string> lastFirst{"C", "B", "A"}, firstLast{"A", "B", "C"};
  struct Case {
    const char* channel;
    // Wrapping the call in a std::function lets channels of different types share one table, and
    // nothing is created or raised until the loop at the end calls it.
    std::function<std::vector<std::string>()> raise;
    std::vector<std::string> expected;
  };
  Texture2D* tex = Texture2D::Create(1, 1);
  // The unique_ptr owns the clip and must outlive the loop below, because the row for the clip
  // channel captures only the raw pointer.
  std::unique_ptr<AudioClip> clip = AudioClip::Create("Click", 10, 1, 44100);
  AudioClip* c = clip.get();
  const std::vector<Case> cases = {
      {"BasicEvent", [] { return OrderOfThree<BasicEvent, BasicEventListener>("OnNone"); }, lastFirst},
      {"BoolEvent", [] { return OrderOfThree<BoolEvent, BoolEventListener>("OnBool", true); }, lastFirst},
      {"IntEvent", [] { return OrderOfThree<IntEvent, IntEventListener>("OnInt", 3); }, lastFirst},
      {"FloatEvent", [] { return OrderOfThree<FloatEvent, FloatEventListener>("OnFloat", 0.5f); }, lastFirst},
      {"StringEvent", [] { return OrderOfThree<StringEvent, StringEventListener>("OnString", std::string("s")); },
       firstLast},
      {"StringArrayEvent",
       [] {
         // The vector type is spelled out because a bare braced list cannot be deduced for the
         // payload pack of OrderOfThree.
         return OrderOfThree<StringArrayEvent, StringArrayEventListener>("OnStrings", std::vector<std::string>{"x"});
       },
       lastFirst},
      {"VectorEvent", [] { return OrderOfThree<VectorEvent, VectorEventListener>("OnVector", Vector3(1, 2, 3)); },
       lastFirst},
      {"RectEvent", [] { return OrderOfThree<RectEvent, RectEventListener>("OnRect", Rect(0, 0, 1, 1)); },
       lastFirst},
      {"AudioClipEvent",
       [c] { return OrderOfThree<AudioClipEvent, AudioClipEventListener>("OnClip", c); },
       lastFirst},
      {"TextureEvent", [tex] { return OrderOfThree<TextureEvent, TextureEventListener>("OnTexture", tex); },
       lastFirst},
  };
  // Here c is the table row and hides the clip pointer of the same name; the clip's lambda already
  // holds its own copy of that pointer.
  for (const Case& c : cases) EXPECT_EQ(c.raise(), c.expected) << c.channel;
}

// Each case raises through the listener's own Event reference, so it checks the whole path:
// channel, listener, binding by name, and the conversion of the payload to the handler's
// parameter.
TEST_F(EventChannels, PayloadsReachTheBoundMethods) {
  Texture2D* tex = Texture2D::Create(1, 1);
  tex->name = "Grass";
  std::unique_ptr<AudioClip> clip = AudioClip::Create("Click", 10, 1, 44100);
  AudioClip* c = clip.get();
  struct Case {
    std::function<void()> raise;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {[] { MakeListener<BasicEventListener>("L", NewChannel<BasicEvent>(), "OnNone")->Event->Raise(); }, "L:-"},
      {[] { MakeListener<BoolEventListener>("L", NewChannel<BoolEvent>(), "OnBool")->Event->Raise(true); },
       "L:true"},
      {[] { MakeListener<IntEventListener>("L", NewChannel<IntEvent>(), "OnInt")->Event->Raise(-7); }, "L:-7"},
      {[] { MakeListener<FloatEventListener>("L", NewChannel<FloatEvent>(), "OnFloat")->Event->Raise(2.5f); },
       "L:2.5"},
      {[] { MakeListener<StringEventListener>("L", NewChannel<StringEvent>(), "OnString")->Event->Raise("hi"); },
       "L:hi"},
      {[] {
         MakeListener<StringArrayEventListener>("L", NewChannel<StringArrayEvent>(), "OnStrings")
             ->Event->Raise({"a", "b"});
       },
       "L:a,b"},
      {[] {
         // The whole numbers print without a decimal point, hence "1,-2,3.5" as the expected text.
         MakeListener<VectorEventListener>("L", NewChannel<VectorEvent>(), "OnVector")->Event->Raise({1, -2, 3.5f});
       },
       "L:1,-2,3.5"},
      {[] { MakeListener<RectEventListener>("L", NewChannel<RectEvent>(), "OnRect")->Event->Raise({1, 2, 30, 40}); },
       "L:1,2,30,40"},
      {[c] { MakeListener<AudioClipEventListener>("L", NewChannel<AudioClipEvent>(), "OnClip")->Event->Raise(c); },
       "L:Click"},
      {[c] {
         // A method taking any engine object hears the clip too.
         MakeListener<AudioClipEventListener>("L", NewChannel<AudioClipEvent>(), "OnObject")->Event->Raise(c);
       },
       "L:Click"},
      {[tex] { MakeListener<TextureEventListener>("L", NewChannel<TextureEvent>(), "OnTexture")->Event->Raise(tex); },
       "L:Grass"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    heard.clear();
    cases[i].raise();
    // Comparing the whole list, not just its first entry, also fails a case in which the handler
    // is called twice.
    EXPECT_EQ(heard, std::vector<std::string>{cases[i].expected}) << "case " << i;
  }
}

TEST_F(EventChannels, AChannelWithoutListenersDoesNothing) {
  // Capturing starts before the raises, so an error logged by either of them is counted. One
  // channel of each walking direction is tried.
  LogCapture cap;
  NewChannel<BoolEvent>()->Raise(true);
  NewChannel<StringEvent>()->Raise("x");
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

// ---- registration follows enable and disable

TEST_F(EventChannels, OnlyEnabledListenersAreListedAndReEnablingMovesToTheEnd) {
  BoolEvent* channel = NewChannel<BoolEvent>();
  auto* a = MakeListener<BoolEventListener>("A", channel, "OnBool");
  auto* b = MakeListener<BoolEventListener>("B", channel, "OnBool");
  auto* c = MakeListener<BoolEventListener>("C", channel, "OnBool");

  // Switches off the component alone and leaves its object active; the end of this test covers
  // switching off the object instead.
  a->SetEnabled(false);
  channel->Raise(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"C:true", "B:true"})) << "a disabled listener hears nothing";

  // The list goes from A, B, C to B, C on disabling, then to B, C, A. Switching a listener off and
  // on therefore changes when it is called, not just whether.
  a->SetEnabled(true);
  ASSERT_EQ(channel->eventListeners.size(), 3u);
  EXPECT_EQ(channel->eventListeners[0].get(), b);
  EXPECT_EQ(channel->eventListeners[1].get(), c);
  EXPECT_EQ(channel->eventListeners[2].get(), a) << "listed once, at the end";

  // Registering twice leaves three entries, and the second of the two unregister calls finds
  // nothing and changes nothing, so callers need not check first.
  channel->RegisterListener(a);
  EXPECT_EQ(channel->eventListeners.size(), 3u) << "a listed listener is not added twice";
  channel->UnregisterListener(a);
  channel->UnregisterListener(a);
  EXPECT_EQ(channel->eventListeners.size(), 2u);

  // C is still listed at this point, with B, so the check below shows that deactivating the object
  // is what removes it.
  c->gameObject()->SetActive(false);
  EXPECT_FALSE(channel->Contains(c)) << "deactivating the object disables the listener";
}

TEST_F(EventChannels, ADestroyedListenerIsNoLongerListed) {
  BoolEvent* channel = NewChannel<BoolEvent>();
  auto* a = MakeListener<BoolEventListener>("A", channel, "OnBool");
  MakeListener<BoolEventListener>("B", channel, "OnBool");
  Destroy(a->gameObject());
  // Gives the engine a frame to carry out the destruction before the list is inspected.
  t.Step(1);
  ASSERT_EQ(channel->eventListeners.size(), 1u);
  channel->Raise(false);
  EXPECT_EQ(heard, std::vector<std::string>{"B:false"});
}

// ---- listeners that change the list during a raise

TEST_F(EventChannels, AListenerThatDisablesItselfDuringARaiseIsCalledOnceAndTheRaiseGoesOn) {
  BoolEvent* channel = NewChannel<BoolEvent>();
  MakeListener<BoolEventListener>("A", channel, "OnBool");
  MakeListener<BoolEventListener>("B", channel, "OnBool");
  auto* c = MakeListener<BoolEventListener>("C", channel, "OnBool");
  // Added after the recorder's binding, so C notes its line and then switches itself off, which
  // unregisters it in the middle of the raise.
  c->Response.bindings.push_back(Bind(c->gameObject(), "SetActive", false));

  channel->Raise(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"C:true", "B:true", "A:true"}));
  EXPECT_FALSE(channel->Contains(c));
  heard.clear();
  // The list is now A, B, so the second raise starts at B; C's removal lasts beyond the raise that
  // caused it.
  channel->Raise(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"B:true", "A:true"}));
}

TEST_F(EventChannels, ARaiseEndsWhenTheListShrinksBelowTheNextIndex) {
  // C switches off every listener: nothing after it is read.
  BoolEvent* channel = NewChannel<BoolEvent>();
  auto* a = MakeListener<BoolEventListener>("A", channel, "OnBool");
  auto* b = MakeListener<BoolEventListener>("B", channel, "OnBool");
  auto* c = MakeListener<BoolEventListener>("C", channel, "OnBool");
  // All three bindings run inside C's single callback, emptying the list from A, B, C to nothing.
  // B and A were due next but are no longer registered, so only C is heard.
  for (auto* l : {a, b, c}) c->Response.bindings.push_back(Bind(l->gameObject(), "SetActive", false));
  channel->Raise(true);
  EXPECT_EQ(heard, std::vector<std::string>{"C:true"});

  // On the string channel, A switches B off: C moves into B's place and is still called.
  StringEvent* strings = NewChannel<StringEvent>();
  auto* sa = MakeListener<StringEventListener>("A", strings, "OnString");
  auto* sb = MakeListener<StringEventListener>("B", strings, "OnString");
  MakeListener<StringEventListener>("C", strings, "OnString");
  // The string channel calls A first, and the list shrinks from A, B, C to A, C. B is dropped
  // before its turn, while C must not be skipped although its index went from 2 to 1.
  sa->Response.bindings.push_back(Bind(sb->gameObject(), "SetActive", false));
  heard.clear();
  strings->Raise("go");
  EXPECT_EQ(heard, (std::vector<std::string>{"A:go", "C:go"}));
}

TEST_F(EventChannels, AListenerAddedToTheStringChannelDuringARaiseWaitsForTheNextRaise) {
  StringEvent* channel = NewChannel<StringEvent>();
  auto* a = MakeListener<StringEventListener>("A", channel, "OnString");
  MakeListener<StringEventListener>("B", channel, "OnString");
  auto* d = MakeListener<StringEventListener>("D", channel, "OnString");
  // D registers when made and is taken out again here, so the first raise starts with A, B only.
  d->gameObject()->SetActive(false);
  // During the first raise this puts D at the end of the list, yet D stays silent. In the second
  // raise D is already active, so the binding changes nothing and D is called in its place.
  a->Response.bindings.push_back(Bind(d->gameObject(), "SetActive", true));

  channel->Raise("one");
  EXPECT_EQ(heard, (std::vector<std::string>{"A:one", "B:one"}));
  heard.clear();
  channel->Raise("two");
  EXPECT_EQ(heard, (std::vector<std::string>{"A:two", "B:two", "D:two"}));
}

// A listener's callback switches listeners off (and on again): each listener
// registered when the raise began runs at most once, in the channel's order,
// and only while it is still registered.
struct ListChange {
  const char* name;
  bool strings;                                      // string channel (first to last)
  const char* actor;                                 // whose callback changes the list
  std::vector<std::pair<const char*, bool>> toggles;  // objects switched, in order
  // Object names only, in the order they were called.
  std::vector<std::string> expected;
};

// In the second case C turns B off and on, so A, B, C becomes A, C, B. A plain walk down the live
// indexes would go from 2 to 1 and find C again, never reaching B. The expected C, B, A needs both
// the order from the start of the raise and a check that each listener is still registered.
TEST_F(EventChannels, ARaiseWalksTheListAsItWasWhenTheRaiseBegan) {
  const ListChange cases[] = {
      {"the first called disables the next", false, "C", {{"B", false}}, {"C", "A"}},
      {"the first called moves the next to the end", false, "C", {{"B", false}, {"B", true}}, {"C", "B", "A"}},
      {"the first called disables itself", true, "A", {{"A", false}}, {"A", "B", "C"}},
      {"the first called moves itself to the end", true, "A", {{"A", false}, {"A", true}}, {"A", "B", "C"}},
      {"the first called disables the one after next", true, "A", {{"C", false}}, {"A", "B"}},
      {"a middle one moves the last called to the end", false, "B", {{"A", false}, {"A", true}}, {"C", "B", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, GameObject*> objects;
    // Points at each listener's binding list, so that string and bool listeners, which have
    // different types, can be handled alike below. The pointers hold as long as the listeners
    // exist.
    std::map<std::string, std::vector<EventBinding>*> responses;
    BoolEvent* flags = NewChannel<BoolEvent>();
    StringEvent* strings = NewChannel<StringEvent>();
    for (const char* n : {"A", "B", "C"}) {
      if (c.strings) {
        auto* l = MakeListener<StringEventListener>(n, strings, "OnString");
        objects[n] = l->gameObject();
        responses[n] = &l->Response.bindings;
      } else {
        auto* l = MakeListener<BoolEventListener>(n, flags, "OnBool");
        objects[n] = l->gameObject();
        responses[n] = &l->Response.bindings;
      }
    }
    // Done after all three objects exist, because an actor may switch an object made later than
    // itself, as when A switches off C. The bindings keep the table's order, so off comes before
    // on.
    for (auto& [who, on] : c.toggles) responses[c.actor]->push_back(Bind(objects[who], "SetActive", on));
    // Drops the lines of the previous case; its listeners remain but are tied to that case's
    // channels.
    heard.clear();
    if (c.strings)
      strings->Raise("x");
    else
      flags->Raise(true);
    std::vector<std::string> names;
    for (auto& h : heard) names.push_back(h.substr(0, h.find(':')));
    EXPECT_EQ(names, c.expected);
  }
}

// ---- dispatchers

TEST_F(EventChannels, DispatchersRaiseTheirChannelAndDoNothingWithoutOne) {
  FloatEvent* channel = NewChannel<FloatEvent>();
  MakeListener<FloatEventListener>("L", channel, "OnFloat");
  // RaiseEvent is left unset at first, to try a dispatcher without a channel.
  auto* dispatcher = GameObject::Create("D")->AddComponent<FloatEventDispatcher>();

  LogCapture cap;
  dispatcher->OnTriggerEvent(1.0f);
  EXPECT_TRUE(heard.empty()) << "no channel set: nothing happens";
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);

  // The same dispatcher works as soon as it has a channel. The expected list holds only 0.25, so
  // the earlier 1.0 was dropped, not kept for later.
  dispatcher->RaiseEvent = channel;
  // As a UI control or an animation event calls it: by name, with the file's argument.
  EXPECT_TRUE(Bind(dispatcher, "OnTriggerEvent", 0.25f).Invoke());
  EXPECT_EQ(heard, std::vector<std::string>{"L:0.25"});
}

TEST_F(EventChannels, EveryDispatcherForwardsItsValue) {
  auto* basic = NewChannel<BasicEvent>();
  auto* flag = NewChannel<BoolEvent>();
  auto* vec = NewChannel<VectorEvent>();
  auto* clip = NewChannel<AudioClipEvent>();
  // Each listener is named after its channel, so a value sent to the wrong channel would show up
  // under the wrong name.
  MakeListener<BasicEventListener>("basic", basic, "OnNone");
  MakeListener<BoolEventListener>("bool", flag, "OnBool");
  MakeListener<VectorEventListener>("vector", vec, "OnVector");
  MakeListener<AudioClipEventListener>("clip", clip, "OnClip");
  // All four dispatchers sit on one object, so each lookup below has to pick its dispatcher by
  // type.
  GameObject* go = GameObject::Create("dispatchers");
  go->AddComponent<BasicEventDispatcher>()->RaiseEvent = basic;
  go->AddComponent<BoolEventDispatcher>()->RaiseEvent = flag;
  go->AddComponent<VectorEventDispatcher>()->RaiseEvent = vec;
  go->AddComponent<AudioClipEventDispatcher>()->RaiseEvent = clip;
  std::unique_ptr<AudioClip> sound = AudioClip::Create("Pop", 10, 1, 44100);

  go->GetComponent<BasicEventDispatcher>()->OnTriggerEvent();
  go->GetComponent<BoolEventDispatcher>()->OnTriggerEvent(false);
  go->GetComponent<VectorEventDispatcher>()->OnTriggerEvent({0, 1, 0});
  go->GetComponent<AudioClipEventDispatcher>()->OnTriggerEvent(sound.get());
  // The channels are independent, so this order is simply the order of the four calls above.
  EXPECT_EQ(heard, (std::vector<std::string>{"basic:-", "bool:false", "vector:0,1,0", "clip:Pop"}));
}

// ---- channels are shared assets

TEST_F(EventChannels, EveryReferenceToOneAssetPathIsTheSameChannel) {
  std::filesystem::path root = t.dir() / "res";
  std::filesystem::create_directories(root / "Events");
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before anything loads it.
  std::ofstream(root / "Events" / "LevelWon.asset.json") << R"({"$type": "LumaFox.BoolEvent"})";
  // Must come before the scene is loaded, since the scene's asset paths are relative to this root
  // and leave out the ".asset.json" ending.
  t->resources().SetRoot(root);

  // The listener and the dispatcher name the same asset path but never each other. The listener's
  // Response points at the recorder by its "$id", 2.
  t->scenes().LoadFromJson(Json::parse(R"({"objects": [
    {"id": 1, "name": "hud", "components": [
      {"$type": "Tests.EventRecorder", "$id": 2},
      {"$type": "LumaFox.BoolEventListener", "$id": 3, "Event": {"$asset": "Events/LevelWon"},
       "Response": [{"$ref": 2, "method": "OnBool"}]}]},
    {"id": 4, "name": "button", "components": [
      {"$type": "LumaFox.BoolEventDispatcher", "$id": 5, "RaiseEvent": {"$asset": "Events/LevelWon"}}]}
  ]})"),
                           "Level", "");
  // Loaded after the scene has already resolved the path twice, so equal pointers below mean that
  // all three requests got one shared object, not copies.
  auto* channel = Resources::Load<BoolEvent>("Events/LevelWon");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(GameObject::Find("hud")->GetComponent<BoolEventListener>()->Event.get(), channel);
  EXPECT_EQ(GameObject::Find("button")->GetComponent<BoolEventDispatcher>()->RaiseEvent.get(), channel);
  ASSERT_EQ(channel->eventListeners.size(), 1u) << "the scene's listener registered when it was enabled";

  // The button raises and the hud hears it, linked only by the shared asset.
  GameObject::Find("button")->GetComponent<BoolEventDispatcher>()->OnTriggerEvent(true);
  // The channel's own raise is bindable too.
  EXPECT_TRUE(Bind(channel, "Raise", false).Invoke());
  EXPECT_EQ(heard, (std::vector<std::string>{"hud:true", "hud:false"}));
}

// ---- the notification singleton

TEST_F(EventChannels, LanguageChangedCallsSubscribersInSubscriptionOrder) {
  auto* hub = GameObject::Create("hub")->AddComponent<EventListener>();
  // Adding the component is enough to make it the instance.
  EXPECT_EQ(EventListener::Instance(), hub);
  std::vector<int> calls;
  hub->DispatchLanguageChanged();  // no subscriber: nothing to do

  // Adding a subscriber returns an id, which is the only way this test has to remove that lambda
  // later.
  int first = hub->LanguageChangedEvents += [&] { calls.push_back(1); };
  hub->LanguageChangedEvents += [&] { calls.push_back(2); };
  // Subscribed to a different event: the 9 must be missing after the language dispatch and appear
  // only after the reset dispatch.
  hub->ResetButtonEvents += [&] { calls.push_back(9); };
  hub->DispatchLanguageChanged();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  // Removes just the first subscriber; the second keeps its place, so the next language dispatch
  // adds only 2.
  hub->LanguageChangedEvents -= first;
  calls.clear();
  hub->DispatchLanguageChanged();
  hub->DispatchResetButton();
  EXPECT_EQ(calls, (std::vector<int>{2, 9}));
}

}  // namespace
