/*
 * Rotates the linked spinner by DegreesPerFrame on each Update, and does nothing while no spinner
 * is set.
 */
#include "game/menus/SplashScreen1.h"

#include "platform/core/Node.h"

void SplashScreen1::Reflect(Engine::TypeBuilder<SplashScreen1>& t) {
    t.Field("loadingspinner", &SplashScreen1::loadingspinner);
}

void SplashScreen1::Update() {
    if (loadingspinner)
        loadingspinner->Rotate(Engine::Vector3(0.0f, 0.0f, DegreesPerFrame), Engine::Space::Self);
}
