/*
 * Exercises a button's click handlers and ClickButton, which clicks by object name, with no
 * pointer or screen involved. The fixture holds one scene and a list of strings; handlers append
 * to that list, so a test reads from it which handlers ran and in what order. The table of refused
 * clicks builds a fresh scene for each row instead, so one row's changes can't reach the next.
 */
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_pointer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine {
namespace {

class ButtonTest : public ::testing::Test {
protected:
    // The reference outlives the local Ref, so it is good only while the scene keeps the object.
    Button& AddButton(const std::string& name, SceneObject* parent = nullptr) {
        Ref<SceneObject> object = scene.CreateObject(name, parent);
        return object->Add<Button>();
    }

    Scene scene;
    std::vector<std::string> calls;
};

TEST_F(ButtonTest, ClickRunsTheHandlersInTheOrderTheyWereAdded) {
    Button& button = AddButton("Restart");
    button.AddClickHandler([&] { calls.push_back("clear"); });
    button.AddClickHandler([&] { calls.push_back("enter"); });
    button.AddClickHandler([&] { calls.push_back("start"); });

    button.Click();

    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "enter", "start"}));
}

TEST_F(ButtonTest, ARemovedHandlerNoLongerRuns) {
    Button& button = AddButton("B");
    button.AddClickHandler([&] { calls.push_back("a"); });
    const Button::HandlerId b = button.AddClickHandler([&] { calls.push_back("b"); });
    EXPECT_TRUE(button.RemoveClickHandler(b));
    // The id is spent by the first removal; using it again reports false and leaves the other
    // handler in place.
    EXPECT_FALSE(button.RemoveClickHandler(b));

    button.Click();

    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(ButtonTest, HandlersAddedDuringAClickRunFromTheNextClick) {
    Button& button = AddButton("B");
    button.AddClickHandler([&] {
        calls.push_back("first");
        // Each run of the outer handler adds one more. The second click therefore calls "first"
        // and the handler added by the first click, but not the one it has just added itself.
        button.AddClickHandler([&] { calls.push_back("added"); });
    });

    button.Click();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    button.Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(ButtonTest, AHandlerMayDestroyItsOwnButton) {
    Button& button = AddButton("B");
    // The object is destroyed while Click is still going through the handlers. The second handler
    // must run all the same, so a click that has begun is finished.
    button.AddClickHandler([&] { scene.Destroy(button.GetObject()); });
    button.AddClickHandler([&] { calls.push_back("after"); });

    button.Click();

    EXPECT_EQ(calls, std::vector<std::string>{"after"});
    // With true the search also takes in inactive objects, so a button that was merely switched
    // off would be found and fail this check.
    EXPECT_FALSE(scene.FindObject("B", true));
}

TEST_F(ButtonTest, ClickButtonClicksTheActiveButtonOfThatName) {
    AddButton("Other").AddClickHandler([&] { calls.push_back("other"); });
    AddButton("Restart").AddClickHandler([&] { calls.push_back("restart"); });

    EXPECT_TRUE(ClickButton(scene, "Restart"));
    EXPECT_EQ(calls, std::vector<std::string>{"restart"});
}

TEST_F(ButtonTest, ClickButtonFindsNothingToClickInTheseCases) {
    struct Case {
        const char* what;
        std::function<void(Button&)> arrange;
    };
    const Case cases[] = {
        {"the object is inactive",
         [](Button& b) {
             b.GetObject().SetEnabled(false);
         }},
        {"an ancestor is inactive",
         [](Button& b) {
             // Panel is already inactive when it is looked up again, hence the true in FindObject.
             // The button's own object stays enabled, so only its ancestor can stop the click.
             b.GetObject().GetScene()->CreateObject("Panel")->SetEnabled(false);
             b.GetObject().SetParent(b.GetObject().GetScene()->FindObject("Panel", true).Get());
         }},
        {"the button is disabled",
         [](Button& b) {
             b.SetEnabled(false);
         }},
        {"the button is not interactable",
         [](Button& b) {
             b.interactable = false;
         }},
        {"the object was destroyed",
         [](Button& b) {
             b.GetObject().Destroy();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene local;
        Button& button = local.CreateObject("Go")->Add<Button>();
        bool clicked = false;
        button.AddClickHandler([&] { clicked = true; });
        c.arrange(button);

        EXPECT_FALSE(ClickButton(local, "Go"));
        EXPECT_FALSE(clicked);
    }
}

TEST_F(ButtonTest, ClickButtonWithAnUnknownNameIsFalse) {
    AddButton("Restart");
    // Names are matched by exact case.
    EXPECT_FALSE(ClickButton(scene, "restart"));
    EXPECT_FALSE(ClickButton(scene, ""));
}

TEST_F(ButtonTest, ClickButtonSkipsAnInactiveButtonForAnActiveOneOfTheSameName) {
    Button& hidden = AddButton("Go");
    hidden.AddClickHandler([&] { calls.push_back("hidden"); });
    // The inactive button was created first, so a search that gave up at the first matching name
    // would miss the active one.
    hidden.GetObject().SetEnabled(false);
    AddButton("Go").AddClickHandler([&] { calls.push_back("shown"); });

    EXPECT_TRUE(ClickButton(scene, "Go"));
    EXPECT_EQ(calls, std::vector<std::string>{"shown"});
}

} // namespace
} // namespace Engine
