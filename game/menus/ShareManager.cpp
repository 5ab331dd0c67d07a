/*
 * Remembers the ShareManager whose Awake ran last; a later one replaces the earlier without any
 * warning.
 */
#include "game/menus/ShareManager.h"

namespace {
Engine::Ref<ShareManager> g_instance;
}

void ShareManager::Reflect(Engine::TypeBuilder<ShareManager>& t) {
    t.Field("shareURL", &ShareManager::shareURL);
}

ShareManager* ShareManager::instance() { return g_instance.Get(); }

void ShareManager::Awake() { g_instance = Engine::Ref<ShareManager>(this); }
