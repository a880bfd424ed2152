#include "engine/gfx/world_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/fx/particle_burst.h"
#include "engine/fx/screen_effects.h"
#include "engine/gfx/mesh.h"
#include "engine/physics/rope.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/confetti.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/effects.h"

namespace engine::gfx {

namespace {

Color Lighter(const Color& c, float towardsWhite) {
    return {c.r + (1.0f - c.r) * towardsWhite, c.g + (1.0f - c.g) * towardsWhite,
            c.b + (1.0f - c.b) * towardsWhite, 1.0f};
}

CanvasRect Shifted(const CanvasRect& r, Vec2 by) {
    return {r.min + by, r.max + by};
}

} // namespace

void WorldDrawer::Fill(World& world, Assets& assets, DrawList& list) {
    FillView(world, assets, list);
    FillUi(world, list);
}

void WorldDrawer::FillView(World& world, Assets& assets, DrawList& list) {
    Camera* camera = Camera::Main();
    if (!camera) {
        list.view.backgroundTop = list.view.backgroundBottom = Color::Black();
        return;
    }
    FillCamera(*camera, list.view);

    for (DirectionalLight* light : world.FindAll<DirectionalLight>()) {
        if (!light->Enabled())
            continue;
        list.hasLight = true;
        list.light.direction = light->Direction();
        list.light.color = light->LightColor();
        list.light.intensity = light->Intensity();
        list.light.ambient = light->AmbientColor();
        list.light.groundAmbient = light->GroundColor();
        list.light.rim = light->Rim();
        break;
    }

    for (Rope* rope : world.FindAll<Rope>())
        if (rope->Enabled())
            FillRope(*rope, list);

    for (MeshRenderer* r : world.FindAll<MeshRenderer>()) {
        // A renderer beside a rope only colours it.
        if (!r->Enabled() || r->GetComponent<Rope>())
            continue;
        const Material* material = r->DrawnMaterial();
        const Color color = material ? material->GetColor() : Color::White();
        MeshDraw d;
        d.shape = r->Kind();
        d.model = r->GetTransform().LocalToWorld();
        d.color = color;
        d.castsShadow = r->CastShadows();
        if (material) {
            d.texture = material->Texture();
            d.tiling = material->Tiling();
        }
        if (d.shape == MeshKind::Asset) {
            const std::string& name = r->MeshName();
            if (_missingMeshes.count(name))
                continue;
            auto* mesh = assets.Load<MeshAsset>(name);
            if (!mesh) {
                Log::Error("Mesh \"" + name + "\" of " + r->Owner().Name() +
                           " is not a mesh asset; it is not drawn");
                _missingMeshes.insert(name);
                continue;
            }
            d.custom = mesh->Data();
        }
        list.meshes.push_back(std::move(d));
    }

    for (ParticleBurst* burst : world.FindAll<ParticleBurst>()) {
        if (!burst->Enabled())
            continue;
        for (const ParticleBurst::Particle& p : burst->Particles())
            list.particles.push_back({p.position, burst->Size(), burst->ColorOf(p)});
    }
}

// The camera's view, shaken by a screen effect that plays (the camera itself stays where it is), and its
// background: a sky with fog where the camera has a horizon colour, else a plain gradient.
void WorldDrawer::FillCamera(const Camera& camera, ViewSetup& view) {
    const double now = Runtime::HasCurrent() ? Runtime::Current().GetTime().unscaledTime : 0.0;
    const Vec2 shake = ScreenEffects::ShakeAt(now);
    view.view = glm::translate(Mat4(1.0f), Vec3(-shake.x, -shake.y, 0.0f)) * camera.ViewMatrix();
    view.projection = camera.ProjectionMatrix();
    view.eye = Vec3(glm::inverse(view.view)[3]);
    view.backgroundTop = camera.BackgroundColor();
    if (camera.HorizonColor().a <= 0.0f) {
        view.backgroundBottom = Lighter(camera.BackgroundColor(), 0.25f);
    } else {
        view.backgroundBottom = camera.HorizonColor();
        view.sky = true;
        view.fog = true;
        view.fogColor = view.backgroundBottom;
        view.fogStart = kFogStart;
        view.fogEnd = kFogEnd;
    }
    view.flash = ScreenEffects::FlashAt(now);
}

// A rope is drawn as a tube through its nodes, one run of elements that are not torn after another, in the
// colour and pattern of the renderer beside it (white without one). A whole rope hangs a little between its
// ends, by kRopeSag of its length at the middle.
void WorldDrawer::FillRope(const Rope& rope, DrawList& list) {
    const MeshRenderer* r = rope.GetComponent<MeshRenderer>();
    const Material* material = r && r->Enabled() ? r->DrawnMaterial() : nullptr;
    LineDraw run;
    run.width = kRopeWidth;
    run.color = material ? material->GetColor() : Color::White();
    run.texture = material ? material->Texture() : std::string();
    const std::vector<Vec3> nodes = rope.NodePositions();
    std::vector<LineDraw> runs;
    bool torn = false;
    for (const RopeElement& e : rope.Elements()) {
        const auto a = static_cast<size_t>(e.startNode), b = static_cast<size_t>(e.endNode);
        torn = torn || e.torn;
        if (e.torn || a >= nodes.size() || b >= nodes.size()) {
            if (!run.points.empty())
                runs.push_back(run);
            run.points.clear();
            continue;
        }
        if (run.points.empty() || glm::length(run.points.back() - nodes[a]) > 1e-4f) {
            if (!run.points.empty())
                runs.push_back(run);
            run.points = {nodes[a]};
        }
        run.points.push_back(nodes[b]);
    }
    if (!run.points.empty())
        runs.push_back(run);
    if (!torn && runs.size() == 1)
        Sag(runs.front().points);
    for (LineDraw& line : runs)
        list.lines.push_back(std::move(line));
}

// Lowers the points between the ends along a parabola, kRopeSag of the span at the middle, in steps of at
// most a quarter unit so the curve is smooth.
void WorldDrawer::Sag(std::vector<Vec3>& points) {
    if (points.size() < 2)
        return;
    std::vector<float> along{0.0f};
    for (size_t i = 1; i < points.size(); ++i)
        along.push_back(along.back() + glm::length(points[i] - points[i - 1]));
    const float length = along.back();
    if (length < 1e-4f)
        return;
    std::vector<Vec3> curve;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const int steps = std::max(1, static_cast<int>(std::ceil((along[i + 1] - along[i]) / 0.25f)));
        for (int s = 0; s < steps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(steps);
            const float t = (along[i] + (along[i + 1] - along[i]) * f) / length;
            curve.push_back(glm::mix(points[i], points[i + 1], f) -
                            Vec3(0.0f, 4.0f * t * (1.0f - t) * kRopeSag * length, 0.0f));
        }
    }
    curve.push_back(points.back());
    points = std::move(curve);
}

void WorldDrawer::FillUi(World& world, DrawList& list) {
    for (const UiDrawEntry& entry : CollectUiDrawList(world)) {
        Graphic* graphic = entry.graphic.Get();
        if (!graphic)
            continue;
        if (const auto* confetti = dynamic_cast<const Confetti*>(graphic)) {
            for (const Confetti::Shown& piece : confetti->Drawn()) {
                UiQuad q;
                q.rect = piece.rect;
                q.color = piece.color;
                q.cornerRadius = 3.0f;
                q.clip = entry.clip;
                list.AddQuad(q);
            }
            continue;
        }
        auto* image = dynamic_cast<engine::Image*>(graphic);
        auto* text = dynamic_cast<Text*>(graphic);
        if (!image && !text)
            continue;
        const CanvasRect rect = entry.rect;
        UiQuad quad;
        TextDraw label;
        if (image) {
            quad.rect = rect;
            quad.color = image->GetColor();
            quad.cornerRadius = image->DrawnCornerRadius();
            quad.fill = image->GetImageType() == ImageType::Filled ? image->FillAmount() : 1.0f;
            quad.sprite = image->Sprite();
            quad.clip = entry.clip;
        } else {
            label.rect = rect;
            label.runs = text->Runs();
            label.align = text->Alignment();
            label.clip = entry.clip;
        }
        // A copy of the graphic in the effect's colour, shifted by `offset`.
        auto addCopy = [&](const Shadow& effect, Vec2 offset, float share) {
            Color c = effect.EffectColor();
            c.a *= share;
            if (effect.UseGraphicAlpha())
                c.a *= graphic->GetColor().a;
            if (image) {
                UiQuad q = quad;
                q.rect = Shifted(rect, offset);
                q.color = c;
                list.AddQuad(q);
            } else {
                TextDraw t = label;
                t.rect = Shifted(rect, offset);
                for (TextRun& run : t.runs)
                    run.color = c;
                list.AddText(t);
            }
        };
        for (Shadow* effect : graphic->Owner().GetComponents<Shadow>()) {
            if (!effect->Enabled())
                continue;
            const Vec2 d = effect->EffectDistance();
            if (dynamic_cast<Outline*>(effect)) {
                for (const Vec2 sign : {Vec2(1, 1), Vec2(1, -1), Vec2(-1, 1), Vec2(-1, -1)})
                    addCopy(*effect, d * sign, 1.0f);
            } else if (const float soft = effect->Softness(); soft > 0.0f) {
                // A soft shadow: the copy at the offset and a ring of fainter ones round it.
                addCopy(*effect, d, 0.3f);
                for (int i = 0; i < 6; ++i) {
                    const float a = 6.2831853f * static_cast<float>(i) / 6.0f;
                    addCopy(*effect, d + Vec2(std::cos(a), std::sin(a)) * soft, 0.16f);
                }
            } else {
                addCopy(*effect, d, 1.0f);
            }
        }
        if (image)
            list.AddQuad(quad);
        else
            list.AddText(label);
    }
}

} // namespace engine::gfx
