// The shipped HUD's rectangles at the screen sizes we ship for, in every state a player meets:
// nothing leaves the screen, no two widgets overlap, the buttons are big enough to hit, and what is
// not part of the top band stays below the area that band keeps.
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/ad_simulator.hpp"
#include "game_test_support.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace {

using Result = GamePlayController::GameResult;
using Reason = GamePlayController::ResultReason;

const glm::vec2 sizes[] = {{540, 960},   {720, 1280}, {1080, 2340}, {1280, 720},
                           {1920, 1080}, {400, 700},  {1200, 700}};

struct Widget {
    const Engine::SceneObject* object;
    Engine::ScreenRect rect;
    bool button;
    // Drawn over an opaque full-screen panel (the advert, the stage map): the HUD's top band is
    // hidden, so the widget may use the whole screen.
    bool overOpaque;
};

std::string Describe(const Widget& w) {
    std::ostringstream text;
    text << w.object->Name() << " (" << w.rect.min.x << ", " << w.rect.min.y << ")-(" << w.rect.max.x << ", "
         << w.rect.max.y << ")";
    return text.str();
}

bool IsAncestor(const Engine::SceneObject* ancestor, const Engine::SceneObject* node) {
    for (const Engine::SceneObject* n = node->Parent(); n != nullptr; n = n->Parent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

bool CoversScreen(const Engine::ScreenRect& rect, glm::vec2 screen) {
    return rect.min.x <= 0.0f && rect.min.y <= 0.0f && rect.max.x >= screen.x && rect.max.y >= screen.y;
}

// A full-screen image this opaque hides whatever was drawn before it (the advert over the game).
bool HidesWhatIsBehind(const Engine::SceneObject& object) {
    const auto image = object.Find<Engine::Image>();
    return image && image->IsRunning() && image->color.a >= 0.9f;
}

/// The widgets a player sees on a screen of this size, in drawing order. Full-screen backdrops
/// (veils, panels) are left out: they lie behind everything on purpose.
std::vector<Widget> VisibleWidgets(const Engine::Scene& scene, glm::vec2 screen) {
    std::vector<Widget> widgets;
    bool overOpaque = false;
    for (const auto& rect : scene.FindComponents<Engine::UiRect>()) {
        if (!Engine::IsWidget(*rect)) {
            continue;
        }
        const Engine::ScreenRect shown = rect->ScreenRectIn(screen);
        if (CoversScreen(shown, screen)) {
            if (HidesWhatIsBehind(rect->GetObject())) {
                widgets.clear();
                overOpaque = true;
            }
            continue;
        }
        const auto button = rect->GetObject().Find<Engine::Button>();
        widgets.push_back({&rect->GetObject(), shown, button && button->IsRunning(), overOpaque});
    }
    return widgets;
}

/// Everything wrong with the layout on this screen, one line each.
std::vector<std::string> LayoutProblems(const Engine::Scene& scene, glm::vec2 screen) {
    std::vector<std::string> problems;
    const auto widgets = VisibleWidgets(scene, screen);
    const Engine::SceneObject* top = scene.FindObject("Top").Get();
    const float reserved = Engine::UiCanvas::ReservedTop(scene, screen);
    constexpr float slack = 0.01f; // pixels: rounding, never a visible overlap
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Widget& a = widgets[i];
        if (a.rect.min.x < -slack || a.rect.min.y < -slack || a.rect.max.x > screen.x + slack ||
            a.rect.max.y > screen.y + slack || a.rect.Width() <= 0.0f || a.rect.Height() <= 0.0f) {
            problems.push_back(Describe(a) + " is not inside the screen");
        }
        if (a.button && a.rect.Height() < 0.09f * screen.x - slack) {
            problems.push_back(Describe(a) + " is less than 9% of the screen's width tall");
        }
        const bool inBand = top != nullptr && IsAncestor(top, a.object);
        if (inBand && a.rect.max.y > reserved + slack) {
            problems.push_back(Describe(a) + " reaches below the reserved top " + std::to_string(reserved));
        }
        if (!inBand && !a.overOpaque && a.rect.min.y < reserved - slack) {
            problems.push_back(Describe(a) + " reaches into the top band, which ends at " +
                               std::to_string(reserved));
        }
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            const Widget& b = widgets[j];
            if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) {
                continue;
            }
            const glm::vec2 low = glm::max(a.rect.min, b.rect.min);
            const glm::vec2 high = glm::min(a.rect.max, b.rect.max);
            if (high.x - low.x > slack && high.y - low.y > slack) {
                problems.push_back(Describe(a) + " overlaps " + Describe(b));
            }
        }
    }
    return problems;
}

enum class State {
    Entry,
    Playing,
    WinPanel,
    LosePanel,
    TimeUpPanel,
    Advert,
    Title,
    StageMap,
    Paused,
    Tutorial,
    TutorialNote
};

struct LayoutCase : BwTesting::NamedCase {
    int storedLevel;
    State state;
};

// The states a player meets only on a player's run: the title and the tutorial.
bool OnTitle(State state) {
    return state == State::Title || state == State::StageMap || state == State::Tutorial ||
           state == State::TutorialNote;
}

// Test lists show a case by its name.
class HudLayout : public GameTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void Reach(State state) {
        Frames(2);
        switch (state) {
        case State::Entry:
            return;
        case State::Playing:
            Session().ScheduleTap(Session().FrameNumber() + 1, {1.0f, 1.0f});
            Frames(FramesIn(3.0f));
            return;
        case State::WinPanel:
            Show(Result::Win, Reason::AllCleared);
            return;
        case State::LosePanel:
            Show(Result::Lose, Reason::ChargesSpent);
            return;
        case State::TimeUpPanel:
            Show(Result::TimesUp, Reason::TimeRanOut);
            return;
        case State::Advert:
            Show(Result::TimesUp, Reason::TimeRanOut);
            Controller().adSim->Open({});
            Frames(1);
            return;
        case State::Title:
            return;
        case State::StageMap:
            Click("StagesButton");
            Frames(1);
            return;
        case State::Paused:
            Click("PauseButton");
            Frames(1);
            return;
        case State::Tutorial:
            Click("PlayButton");
            Frames(2);
            return;
        case State::TutorialNote:
            Click("PlayButton");
            Frames(2);
            Session().ScheduleTap(Session().FrameNumber() + 1, {1.0f, 1.0f});
            Frames(2);
            return;
        }
    }

    void Show(Result result, Reason reason) {
        Controller().gameResult = result;
        Controller().resultReason = reason;
        // The attempt ends in its next step; the panel's pop-in takes 0.3 s.
        Frames(FramesIn(1.0f));
    }
};

TEST_P(HudLayout, KeepsEveryWidgetInsideTheScreenApartAndOutOfTheTopBandAtEverySize) {
    startOnTitle = OnTitle(GetParam().state);
    Start({}, GetParam().storedLevel);
    Reach(GetParam().state);
    for (const glm::vec2 screen : sizes) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        // What follows the screen's shape (the stage map's grid, the tutorial's hand) does so in
        // the frame after the screen changed.
        Session().SetScreenSize(screen);
        Frames(1);
        const auto problems = LayoutProblems(GetScene(), screen);
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem;
        }
        EXPECT_GE(VisibleWidgets(GetScene(), screen).size(), 2u) << "the HUD is there to check";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HudLayout,
    ::testing::Values(LayoutCase{"TheFirstStageOnEntry", 0, State::Entry},
                      LayoutCase{"TheFirstStageInPlay", 0, State::Playing},
                      LayoutCase{"AStageWithGroupsAndFourteenKindsOnEntry", 11, State::Entry},
                      LayoutCase{"AStageWithThreeKindsToKeepInPlay", 10, State::Playing},
                      LayoutCase{"TheWinPanel", 0, State::WinPanel},
                      LayoutCase{"TheLossPanelOnAStageWithGroups", 5, State::LosePanel},
                      LayoutCase{"TheTimeUpPanelWithItsContinueButton", 8, State::TimeUpPanel},
                      LayoutCase{"TheAdvert", 0, State::Advert},
                      LayoutCase{"TheTitleOverTheFirstStage", 0, State::Title},
                      LayoutCase{"TheStageMap", 6, State::StageMap},
                      LayoutCase{"ThePausePanelOnAStageWithGroups", 11, State::Paused},
                      LayoutCase{"TheTutorialsHand", 0, State::Tutorial},
                      LayoutCase{"TheTutorialsNote", 0, State::TutorialNote}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, TheTopBandKeepsLessRoomOnAStageWithoutGroupsAndTheSameShareOnEveryPortraitScreen) {
    Start({}, 29); // the last stage, which has groups to break up
    Frames(2);
    const auto share = [&](glm::vec2 screen) {
        return Engine::UiCanvas::ReservedTop(GetScene(), screen) / Engine::UiCanvas::UnitFor(screen);
    };
    const float withGroups = share({720, 1280});
    EXPECT_FLOAT_EQ(share({540, 960}), withGroups) << "in layout units the band is the same";
    // In landscape the icon rows and the group bar stand at the sides, below a narrow band.
    float landscapeShare = 0.0f;
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1200, 700)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        Session().SetScreenSize(screen);
        Frames(1);
        EXPECT_LE(Engine::UiCanvas::ReservedTop(GetScene(), screen), 0.2f * screen.y)
            << "landscape keeps room to play";
        if (landscapeShare == 0.0f) {
            landscapeShare = share(screen);
        }
        EXPECT_FLOAT_EQ(share(screen), landscapeShare) << "in layout units the band is the same";
        EXPECT_LT(share(screen), 0.5f * withGroups);
    }
    Session().SetScreenSize({720, 1280});
    Frames(1);
    // The reserved top is the group bar's bottom and a margin.
    const auto bar = GetScene().FindObject("ProgressPanel")->Find<Engine::UiRect>();
    EXPECT_GT(Engine::UiCanvas::ReservedTop(GetScene(), {720, 1280}), bar->ScreenRectIn({720, 1280}).max.y);

    Controller().gameResult = Result::Win;
    Controller().restartButton->Click(); // to the first stage, which has no groups
    Frames(2);
    EXPECT_LT(share({720, 1280}), withGroups);
}

} // namespace
