/*
 * Runs the splash as a single task: Start launches loadMenu, which waits out WaitSeconds and then
 * loads MenuScene.
 */
#include "game/menus/SplashScreen.h"

#include "platform/scenes/SceneManager.h"

void SplashScreen::Reflect(Engine::TypeBuilder<SplashScreen>& t) { (void)t; }

void SplashScreen::Start() { StartTask("loadMenu", loadMenu()); }

Engine::Task SplashScreen::loadMenu() {
    co_await Engine::WaitForSeconds{WaitSeconds};
    Engine::SceneManager::Get().LoadScene(MenuScene);
}
