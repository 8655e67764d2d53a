/*
 * Pins down when components receive their lifecycle calls and how objects, transforms and scenes
 * change across frames. A recording component appends each call to a list owned by the test, and
 * the test compares that list after creating, activating, stepping or destroying objects. Creation
 * and activation report at once, while queued destruction and scene loads take effect in Step.
 * Objects are created without naming an engine, so an Engine must exist first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

using namespace Velm;

namespace {

// Records every lifecycle call as "<tag>.<call>".
struct Recorder : Component {
    // Not owned. Calls still arrive while the engine shuts down, so the list must be declared
    // before the engine.
    std::vector<std::string>* log;
    std::string tag;
    int value = 0;
    // Starts at -1, which differs from the default value of 0, so an Awake that never ran can be
    // told from one that saw the default.
    int valueSeenInAwake = -1;
    Recorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void Awake() override {
        valueSeenInAwake = value;
        log->push_back(tag + ".Awake");
    }
    void OnEnable() override { log->push_back(tag + ".OnEnable"); }
    void Start() override { log->push_back(tag + ".Start"); }
    void Update() override { log->push_back(tag + ".Update"); }
    void LateUpdate() override { log->push_back(tag + ".LateUpdate"); }
    void OnDisable() override { log->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { log->push_back(tag + ".OnDestroy"); }
};

using Calls = std::vector<std::string>;

TEST(Lifecycle, OrderFromCreationToDestroy) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    GameObject& o = GameObject::Create("o");
    o.AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Calls{"a.Awake", "a.OnEnable"}));
    engine.Step(1.0 / 60);
    EXPECT_EQ(log, (Calls{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    log.clear();
    GameObject::Destroy(&o);
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    engine.Step(1.0 / 60);
    // The object still gets its updates in the frame that destroys it; disabling and destruction
    // come after them.
    EXPECT_EQ(log, (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(engine.Scenes().ActiveScene().RootObjects().empty());
}

TEST(Lifecycle, InactiveObjectsWaitForAwakeAndActivationPropagates) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.transform());
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    // Under an inactive parent even Awake is held back, although the child itself is set active.
    child.AddComponent<Recorder>(&log, "c");
    engine.Step(1.0 / 60);
    EXPECT_TRUE(log.empty());

    parent.SetActive(true);
    EXPECT_EQ(log, (Calls{"c.Awake", "c.OnEnable"}));
    log.clear();
    parent.SetActive(false);
    EXPECT_EQ(log, (Calls{"c.OnDisable"}));
    log.clear();
    // Awake is not repeated on the second activation. Start comes only now because no frame had
    // run while the component was active.
    parent.SetActive(true);
    engine.Step(1.0 / 60);
    EXPECT_EQ(log, (Calls{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentIsAwakeButSilent) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    GameObject& o = GameObject::Create("o");
    auto& r = o.AddComponent<Recorder>(&log, "r");
    r.SetEnabled(false);
    engine.Step(1.0 / 60);
    // Adding the component wakes and enables it at once, before it can be disabled. Start needs an
    // enabled component at the frame, so it never comes.
    EXPECT_EQ(log, (Calls{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    EXPECT_FALSE(r.IsActiveAndEnabled());
}

TEST(Lifecycle, TemplateAwakeSeesBuiltValuesAndChildren) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    Recorder* made = nullptr;
    // The value is set after AddComponent returns, yet Awake must see 42, so the calls have to
    // wait until the whole tree is built. They then run from parent to child.
    Template pieceTemplate("Piece", [&](GameObject& root) {
        auto& r = root.AddComponent<Recorder>(&log, "root");
        r.value = 42;
        made = &r;
        GameObject::Create("Icon", &root.transform()).AddComponent<Recorder>(&log, "icon");
    });
    GameObject& parent = GameObject::Create("Board");
    GameObject& copy = pieceTemplate.Instantiate(&parent.transform());
    EXPECT_EQ(copy.Name(), "Piece");
    EXPECT_EQ(copy.Parent(), &parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->valueSeenInAwake, 42);
    EXPECT_EQ(log, (Calls{"root.Awake", "root.OnEnable", "icon.Awake", "icon.OnEnable"}));
    EXPECT_NE(copy.transform().Find("Icon"), nullptr);
}

TEST(Lifecycle, DestroyImmediateTakesChildrenAndPendingDestroyIsSafe) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    GameObject& parent = GameObject::Create("p");
    GameObject& child = GameObject::Create("c", &parent.transform());
    child.AddComponent<Recorder>(&log, "c");
    GameObject::Destroy(&child);  // queued, then its parent goes at once
    GameObject::DestroyImmediate(&parent);
    // Being both queued and a child of the destroyed parent must still give one OnDisable and one
    // OnDestroy.
    EXPECT_EQ(log, (Calls{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
    engine.Step(1.0 / 60);  // the queued entry must not touch freed memory
    EXPECT_TRUE(engine.Scenes().ActiveScene().RootObjects().empty());
}

TEST(Transform, WorldFollowsParentsAndReparentingKeepsWorldWhenAsked) {
    Engine engine;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b", &a.transform());
    a.transform().SetLocalPosition({10, 0, 0});
    a.transform().SetLocalScale(2);
    b.transform().SetLocalPosition({1, 1, 0});
    // The parent's scale applies before its position: 10 + 2 * 1 is 12 and 0 + 2 * 1 is 2.
    EXPECT_FLOAT_EQ(b.transform().Position().x, 12);
    EXPECT_FLOAT_EQ(b.transform().Position().y, 2);
    a.transform().SetLocalEulerAngles({0, 0, 90});
    // A quarter turn takes the scaled offset (2, 2) to (-2, 2), so x is 10 - 2 = 8 and y stays 2.
    EXPECT_NEAR(b.transform().Position().x, 8, 1e-4);
    EXPECT_NEAR(b.transform().Position().y, 2, 1e-4);

    const Vector3 before = b.transform().Position();
    b.transform().SetParent(nullptr, true);
    EXPECT_NEAR(b.transform().Position().x, before.x, 1e-4);
    EXPECT_NEAR(b.transform().Position().y, before.y, 1e-4);
    // With its parent gone, the object must carry the scale of 2 itself to look the same.
    EXPECT_NEAR(b.transform().LossyScale().x, 2, 1e-5);

    GameObject& c = GameObject::Create("c");
    b.transform().SetParent(&c.transform());
    GameObject& d = GameObject::Create("d", &c.transform());
    // The reparented object is already child 0, so the new one comes second.
    EXPECT_EQ(d.transform().GetSiblingIndex(), 1u);
    d.transform().SetAsFirstSibling();
    EXPECT_EQ(c.transform().GetChild(0), &d.transform());
    b.transform().SetParent(&b.transform());  // a cycle is refused
    // The refused call leaves the old parent in place instead of detaching the object.
    EXPECT_EQ(b.Parent(), &c);
}

TEST(Scenes, PersistentObjectsSurviveLoadsAndUnknownSceneIsLogged) {
    Calls log;  // outlives the engine, whose shutdown still reports
    Engine engine;
    int builds = 0;
    std::vector<std::string> changes;
    engine.Scenes().Register("First", [&](Scene&) {
        ++builds;
        GameObject::Create("local").AddComponent<Recorder>(&log, "local");
    });
    engine.Scenes().Register("Second", [&](Scene&) { ++builds; });
    engine.Scenes().ActiveSceneChanged().Connect(
        [&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });

    engine.Scenes().LoadScene("First");
    EXPECT_EQ(builds, 0) << "the load happens after the frame";
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.Scenes().ActiveScene().Name(), "First");
    GameObject& keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);

    // An unregistered name must leave the current scene active, and it adds no entry to the
    // recorded changes.
    engine.Scenes().LoadScene("Nowhere");
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.Scenes().ActiveScene().Name(), "First");

    auto operation = engine.Scenes().LoadSceneAsync("Second");
    EXPECT_FALSE(operation->IsDone());
    engine.Step(1.0 / 60);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->Progress(), 1);
    EXPECT_EQ(engine.Scenes().ActiveScene().Name(), "Second");
    EXPECT_EQ(GameObject::Find("keeper"), &keeper);
    EXPECT_EQ(GameObject::Find("local"), nullptr);
    // The engine starts in a scene named Untitled, so the first load already reports a change.
    EXPECT_EQ(changes, (std::vector<std::string>{"Untitled>First", "First>Second"}));
    EXPECT_NE(std::find(log.begin(), log.end(), "local.OnDestroy"), log.end());
}

}  // namespace
