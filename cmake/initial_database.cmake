# The initial "tessaly.sqlite" of the bundle, generated from SQL at build time.
add_executable(tessaly_initial_database "${PROJECT_SOURCE_DIR}/cmake/initial_database.cpp")
target_link_libraries(tessaly_initial_database PRIVATE SQLite::SQLite3)

set(TESSALY_INITIAL_SQL "${PROJECT_SOURCE_DIR}/resources/sql/initial_database.sql")
set(TESSALY_INITIAL_DB "${TESSALY_BUNDLE_DIR}/tessaly.sqlite")
add_custom_command(OUTPUT "${TESSALY_INITIAL_DB}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TESSALY_BUNDLE_DIR}"
  COMMAND tessaly_initial_database "${TESSALY_INITIAL_SQL}" "${TESSALY_INITIAL_DB}"
  DEPENDS tessaly_initial_database "${TESSALY_INITIAL_SQL}"
  COMMENT "Generating the initial tessaly.sqlite"
  VERBATIM)
add_custom_target(tessaly_database ALL DEPENDS "${TESSALY_INITIAL_DB}")
add_dependencies(tessaly_bundle tessaly_database)
