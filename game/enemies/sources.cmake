target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnemyWeapon.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyDamagable.cpp
)
