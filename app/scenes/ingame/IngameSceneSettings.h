#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/rules/boosters/AnimationCurve.h"

namespace Quillmoor {

class LevelData;

// Every value of the "Ingame" scene and its templates that an editor would set, in one place.
// The defaults are the shipped scene; tests and tools change what they need.
struct IngameSceneSettings {
    // Played instead of the player's level when set (tools, tests).
    std::shared_ptr<LevelData> testLevelData;

    // Camera: the board's top row lies at y = -1 and its bottom row at -6; the tray sits below it
    // and the customers above. The view leaves the top bar of the in-game screen above the
    // customers and its booster row below the tray.
    Velm::Vector3 cameraPosition{0, -2.4f, -10};
    float cameraSize = 8.0f;  // until the level is chosen
    // Then the camera fits the board's width and this many rows (top bar, customers, board, tray
    // and booster row) to the screen's aspect: 8 units of half-height for a board of six columns
    // on a phone, more for a wider board or a narrower screen.
    int cameraFitRows = 12;
    Velm::Color cameraBackground = Velm::Color::FromRgb(0x2B3A55);
    std::vector<std::string> backgroundPictures{"Backgrounds/Board_0", "Backgrounds/Board_1", "Backgrounds/Board_2"};
    Velm::Vector2 backgroundSize{9.0f, 16.0f};
    std::vector<std::string> backgroundMusics{"Audio/Music/Music_0", "Audio/Music/Music_1", "Audio/Music/Music_2"};

    // Board.
    float cellSize = 1.0f;
    Velm::Color lightCell{1, 1, 1, 1};
    Velm::Color darkCell = Velm::Color::FromRgb(0xD9E4F2);
    float borderThickness = 0.3125f;  // the border pictures are 40 px against a 128 px cell
    // Straight pieces reach a little past their cell so that turned ones show no hairline gap.
    float borderOverlap = 0.04f;
    float foodSize = 0.82f;
    float hazardOverlaySize = 0.9f;
    float bombFuseSize = 0.42f;
    Velm::Vector3 bombFuseOffset{0.22f, 0.28f, 0};
    float trailRate = 1.0f;  // sparkles per world unit behind a flying piece
    float frozenShimmerRate = 3.0f;
    float flameAnimSpeed = 0.1f;
    float flamesAnimSpeed = 0.1f;
    int counterFontSize = 40;
    float counterCharacterSize = 0.01f;
    Velm::Color counterColor = Velm::Color::White();
    Velm::Vector3 decayCounterOffset{0.26f, -0.26f, 0};

    // Tray.
    int slotCount = 7;
    float slotSpacing = 0.9f;
    float slotSize = 0.86f;
    Velm::Vector3 trayPosition{0, -7.55f, 0};
    Velm::Vector2 trayBarSize{6.8f, 1.25f};

    // Booster tools, drawn over the piece they work on. Each tool's moving part sits at its offset
    // from the piece and turns about its own centre; an empty curve is linear.
    float toolSize = 0.9f;
    Velm::Vector3 hammerOffset{0.3f, 0.35f, 0};
    Velm::Vector3 coolerOffset{0.35f, 0.4f, 0};
    Velm::Vector3 wrenchOffset{0.2f, 0.25f, 0};
    AnimationCurve hammerCurve;
    AnimationCurve coolerCurve;
    AnimationCurve disruptorCurve;
    int disruptorLoopCount = 2;
    float coolerSprayRate = 40.0f;  // flakes per second while spraying

    // Coin flights: the user interface layer they fly on, and the point they fly to (the coin
    // display's place), offset in layout units from the top-right corner of the screen.
    int coinFlightSortingOrder = 50;
    Velm::Vector2 coinTargetOffset{-150, -230};

    // The message shown instead of the board when a level cannot be played.
    int errorFontSize = 36;
    float errorCharacterSize = 0.012f;
    Velm::Vector3 errorPosition{0, -3.5f, 0};

    // Sorting layers of the world, back to front.
    int backgroundLayer = -10;
    int boardLayer = 0;
    int borderLayer = 1;
    int trayLayer = 1;
    int foodLayer = 2;
    int hazardLayer = 3;
    int counterLayer = 4;
    int effectLayer = 5;
    int toolLayer = 6;
    int messageLayer = 10;
};

}  // namespace Quillmoor
