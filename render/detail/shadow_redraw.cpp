/*
 * Works out which texels of a shadow map need drawing again. Plan asks Changed to compare the
 * casters with what Remember last stored, merges the rectangles that come back, and falls back to
 * the whole map when they are too many or too large. Plan only reads the stored state, so a caller
 * must pass the drawn casters to Remember afterwards, or the next plan compares against an older
 * picture.
 */
#include "render/detail/shadow_redraw.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace Render::detail {
namespace {

// Rectangles this close are drawn as one: fewer clears and draws for a little more area.
constexpr int mergeGap = 8;
// More rectangles than this, or more than this share of the map, and the whole map is drawn.
constexpr std::size_t mostRects = 8;
// At 0.5, a 1024-texel map (1048576 texels) is drawn whole once the rectangles cover more than
// 524288.
constexpr float mostShare = 0.5f;

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a needless redraw but
// never misses a move.
bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(glm::value_ptr(a), glm::value_ptr(b), sizeof(glm::mat4)) == 0;
}

// Merges rectangles that touch or nearly do, until none do.
void Merge(std::vector<TexelRect>& rects) {
    // Each merge restarts the search, because the larger rectangle may now reach one already
    // passed over. It ends because each merge removes a rectangle.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < rects.size() && !merged; ++a) {
            // Only one of the pair is grown and Touches is strict, so a gap of 7 texels merges and
            // a gap of 8 does not.
            const TexelRect grown{rects[a].x0 - mergeGap, rects[a].y0 - mergeGap, rects[a].x1 + mergeGap,
                                  rects[a].y1 + mergeGap};
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                if (grown.Touches(rects[b])) {
                    rects[a] = {std::min(rects[a].x0, rects[b].x0), std::min(rects[a].y0, rects[b].y0),
                                std::max(rects[a].x1, rects[b].x1), std::max(rects[a].y1, rects[b].y1)};
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                    break;
                }
            }
        }
    }
}

} // namespace

RedrawPlan ShadowRedraw::Plan(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects,
                              int size, bool all) const {
    RedrawPlan plan;
    if (!all) {
        plan.rects = Changed(casters, rects);
        Merge(plan.rects);
    }
    // After Merge the rectangles are apart, so the sum counts no texel twice.
    long long area = 0;
    for (const TexelRect& r : plan.rects) {
        area += r.Area();
    }
    const long long total = static_cast<long long>(size) * size;
    if (all || plan.rects.size() > mostRects ||
        static_cast<float>(area) > mostShare * static_cast<float>(total)) {
        plan.rects = {TexelRect{0, 0, size, size}};
        plan.full = true;
        area = total;
    }
    plan.share = static_cast<float>(area) / static_cast<float>(total);
    return plan;
}

std::vector<TexelRect> ShadowRedraw::Changed(const std::vector<ShadowCaster>& casters,
                                             const std::vector<TexelRect>& rects) const {
    std::vector<TexelRect> changed;
    std::unordered_map<std::uint64_t, bool> seen;
    seen.reserve(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const ShadowCaster& caster = casters[i];
        seen[caster.id] = true;
        const auto before = _drawn.find(caster.id);
        if (before == _drawn.end()) {
            changed.push_back(rects[i]);
        } else if (before->second.mesh != caster.mesh || !SameMatrix(before->second.model, caster.model)) {
            // The old place must be cleared of the stale depth and the new one drawn, even if the
            // two are far apart.
            changed.push_back(before->second.rect);
            changed.push_back(rects[i]);
        }
    }
    for (const auto& [id, drawn] : _drawn) {
        if (!seen.contains(id)) {
            changed.push_back(drawn.rect);
        }
    }
    // An empty rectangle covers no texel, but merging one would stretch a real rectangle towards
    // it.
    std::erase_if(changed, [](const TexelRect& r) { return r.Empty(); });
    return changed;
}

void ShadowRedraw::Remember(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects) {
    _drawn.clear();
    for (std::size_t i = 0; i < casters.size(); ++i) {
        _drawn[casters[i].id] = {casters[i].mesh, casters[i].model, rects[i]};
    }
}

} // namespace Render::detail
