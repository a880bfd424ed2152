#include "engine/gfx/world_draw.h"

#include "engine/assets/assets.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/fx/particle_burst.h"
#include "engine/gfx/mesh.h"
#include "engine/physics/rope.h"
#include "engine/render/camera.h"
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
    list.view.view = camera->ViewMatrix();
    list.view.projection = camera->ProjectionMatrix();
    list.view.eye = camera->GetTransform().Position();
    // The camera's background colour, a little lighter towards the horizon.
    list.view.backgroundTop = camera->BackgroundColor();
    list.view.backgroundBottom = Lighter(camera->BackgroundColor(), 0.25f);

    for (DirectionalLight* light : world.FindAll<DirectionalLight>()) {
        if (!light->Enabled())
            continue;
        list.hasLight = true;
        list.light.direction = light->Direction();
        list.light.color = light->LightColor();
        list.light.intensity = light->Intensity();
        list.light.ambient = light->AmbientColor();
        break;
    }

    // Every rope is drawn along its elements that are not torn, coloured by the renderer beside it (white
    // without one).
    for (Rope* rope : world.FindAll<Rope>()) {
        if (!rope->Enabled())
            continue;
        const MeshRenderer* r = rope->GetComponent<MeshRenderer>();
        const Material* material = r && r->Enabled() ? r->DrawnMaterial() : nullptr;
        const Color color = material ? material->GetColor() : Color::White();
        const std::vector<Vec3> nodes = rope->NodePositions();
        for (const RopeElement& e : rope->Elements()) {
            const auto a = static_cast<size_t>(e.startNode), b = static_cast<size_t>(e.endNode);
            if (!e.torn && a < nodes.size() && b < nodes.size())
                list.lines.push_back({{nodes[a], nodes[b]}, kRopeWidth, color});
        }
    }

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

void WorldDrawer::FillUi(World& world, DrawList& list) {
    for (const UiDrawEntry& entry : CollectUiDrawList(world)) {
        Graphic* graphic = entry.graphic.Get();
        if (!graphic)
            continue;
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
        auto addCopy = [&](const Shadow& effect, Vec2 offset) {
            Color c = effect.EffectColor();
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
                    addCopy(*effect, d * sign);
            } else {
                addCopy(*effect, d);
            }
        }
        if (image)
            list.AddQuad(quad);
        else
            list.AddText(label);
    }
}

} // namespace engine::gfx
