target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerWeapon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbstractBullet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerBullet.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyBullet.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Grenade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImpactMarks.cpp
)
