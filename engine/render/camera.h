#pragma once
// The camera the 3D view is drawn from: its object's position and rotation (forward +z, up +y), a vertical
// field of view in degrees and the near and far clip distances. It draws into the canvas viewport (1080 by
// 1920 canvas pixels, ui::FitCanvas), so a projected point lands on canvas pixels, origin bottom left, the
// same units as pointer positions and user-interface positions.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class Camera : public Component {
public:
    static void Describe(TypeBuilder<Camera>& t);

    // The camera tagged "MainCamera", or else the first enabled camera; null when there is none.
    static Camera* Main();

    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClip() const { return _nearClip; }
    float FarClip() const { return _farClip; }
    void SetClip(float nearClip, float farClip) {
        _nearClip = nearClip;
        _farClip = farClip;
    }
    Color BackgroundColor() const { return _backgroundColor; }
    // With a horizon colour (alpha above 0) the background is a sky: the background colour overhead fading
    // to the horizon colour, and the world fades into it with distance. Without one, the background is the
    // background colour, a little lighter towards the bottom of the view.
    Color HorizonColor() const { return _horizonColor; }
    void SetHorizonColor(const Color& c) { _horizonColor = c; }
    // Width over height of the canvas.
    static float Aspect();

    // World to view space (+z in front of the camera); the object's scale is ignored.
    Mat4 ViewMatrix() const;
    // View to clip space, depth -1 (near) to 1 (far), for a drawing layer.
    Mat4 ProjectionMatrix() const;
    // A world point in canvas pixels (x, y) and its distance in front of the camera (z; negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

private:
    float _fieldOfView = 60.0f;
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    Color _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    Color _horizonColor{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
