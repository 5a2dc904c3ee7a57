#pragma once
// The taps the bot tries next: stage objects it can hit from the camera, points of the free
// ground, in a fixed order or ranked by how well each did as a first tap.

#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"

#include <cstddef>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Bot {

/// A candidate next tap, or a wait when `pixel` is empty.
struct Candidate {
    std::string key;
    std::optional<glm::vec2> pixel;
    bool spendsCharge = false;
};

/// Tap points worth trying now: every stage object on the screen (a charge each) and points of
/// the free ground `groundSpacing` world units apart, each checked with the tap's own ray so that it
/// hits what it is meant to. Without `ranking` they come in the order charges, objects to clear,
/// free ground (nearest such objects first), scenery objects, objects that must stay; with it, best
/// ranked first (unranked last, in that order), free ground points at least 45 pixels apart. At most
/// `limit` (0: all). `freeOnly` leaves the stage objects out. None when no charge is left.
std::vector<Candidate> Candidates(GameSession& session, const std::map<std::string, double>* ranking,
                                  std::size_t limit, bool freeOnly, float groundSpacing);

} // namespace Bot
