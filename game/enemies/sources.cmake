target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnemyWeapon.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyDamagable.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EnemyData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Location.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneratedEnemies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StaticEnemyGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DynamicEnemyGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnemySpawner.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KillTally.cpp
)
