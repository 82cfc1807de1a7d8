# The floors hold: each probe is a one-line source that includes a header from
# the library it links (it must build) or from a floor it must not reach (it
# must fail, on that include). The probes are built only by the test.
#   <library> <header it may include> <header it must not reach>
set(TESSALY_LAYER_PROBES
  "tessaly_platform|ViewController.h|TYSyncService.h"
  "tessaly_store|TYSyncService.h|TYFormPieces.h"
  "tessaly_ui|TYFormPieces.h|TYPosDetailViewController.h"
  "tessaly_ui|TYSideMenuOwner.h|AppDelegate.h"
  "tessaly_shell|TYLoginController.h|SummaryViewController.h"
  "tessaly_shell|TYAccountScreen.h|AppDelegate.h"
  "tessaly_holdings|TYPosDetailViewController.h|TYStockDetailViewController.h"
  "tessaly_holdings|SummaryViewController.h|AppDelegate.h"
  "tessaly_analysis|TYPalViewController.h|TYPositionAddViewController.h"
  "tessaly_market|TYStockDetailViewController.h|TYPosDetailViewController.h"
  "tessaly_community|TYPFPosViewController.h|TYCashFlowViewController.h"
  "tessaly_community|TYChatViewController.h|TessalyComposition.h")
set(TESSALY_LAYER_TARGETS)
set(index 0)
foreach(probe IN LISTS TESSALY_LAYER_PROBES)
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 library)
  list(GET parts 1 allowed)
  list(GET parts 2 forbidden)
  foreach(kind allowed forbidden)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${kind}_${index}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${${kind}}\"\n")
    add_library(layer_probe_${kind}_${index} OBJECT EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(layer_probe_${kind}_${index} PRIVATE ${library})
    set_target_properties(layer_probe_${kind}_${index} PROPERTIES AUTOMOC OFF)
    list(APPEND TESSALY_LAYER_TARGETS "${kind}|layer_probe_${kind}_${index}|${library}|${${kind}}")
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()
string(REPLACE ";" "," TESSALY_LAYER_TARGET_LIST "${TESSALY_LAYER_TARGETS}")
add_test(NAME build/layers
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} "-DPROBES=${TESSALY_LAYER_TARGET_LIST}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/check_layers.cmake)
# It runs the build tool in the build folder, which two runs must not share.
set_tests_properties(build/layers PROPERTIES RESOURCE_LOCK build_folder TIMEOUT 600)
