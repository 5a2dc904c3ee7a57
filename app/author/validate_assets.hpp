#pragma once

#include "app/author/asset_problem.hpp"

#include <filesystem>
#include <vector>

namespace Author {

/// Checks the authored content of the assets folder `root`, file by file, and returns every
/// problem found, grouped by file (files in path order):
///
/// 1. Every JSON file under the folder loads through the asset store, so every reference in it
///    resolves; a scene file is loaded into a scene of its own, which is then taken down again
///    (error lines its components log meanwhile count as problems of the file). Every value is
///    checked by the loader's own rules, as the game checks it.
/// 2. The game starts on the folder as the game program starts it (`GameSession`: the scene
///    `scenes/game.json`, what it references, the first stage): a scene file that is missing,
///    cannot be read or lies outside the folder, and anything the start refuses or logs as an
///    error, is a problem of the scene file (in a build with game/).
/// 3. Every entry of every stage list (`StageSetting`) has a template, and every stage it names
///    passes `StageController::VaildStage` (its error line is the problem).
/// 4. Every object-type table (`StageObjectTypeSetting`) holds no type twice, and holds an entry for
///    every type that a `Stay` or `Discard` stage object of a listed stage has (the objects the
///    game registers: those active in their stage). A folder without a stage list or without an
///    object-type table has that as a problem.
/// 5. Every data group (`DataGroup`) passes `dataHaveRepeatId` and `dataHaveNull`.
///
/// Nothing is written; whatever the components log is kept from standard output. Cost: one load of
/// every file, plus one scene per scene file. Main thread only.
/// @throws Engine::AssetError when `root` is not a readable folder.
std::vector<AssetProblem> ValidateAssets(const std::filesystem::path& root);

} // namespace Author
