# Starts the tessaly executable headless in a fresh home folder, twice, lets
# it quit itself after a short time and checks what it reported showing.
# -DAPP=<executable> -DWORK=<scratch folder>; TESSALY_SHOTS (a folder) also
# asks for a picture of the window.
set(SHOTS "$ENV{TESSALY_SHOTS}")
file(REMOVE_RECURSE "${WORK}")
foreach(sub config data cache runtime)
  file(MAKE_DIRECTORY "${WORK}/${sub}")
endforeach()
file(CHMOD "${WORK}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(env
  "HOME=${WORK}" "XDG_CONFIG_HOME=${WORK}/config" "XDG_DATA_HOME=${WORK}/data"
  "XDG_CACHE_HOME=${WORK}/cache" "XDG_RUNTIME_DIR=${WORK}/runtime"
  "QT_QPA_PLATFORM=offscreen" "TZ=Asia/Shanghai" "TESSALY_QUIT_AFTER_MS=1500"
  "TESSALY_SERVER=http://127.0.0.1:9")
if(SHOTS)
  list(APPEND env "TESSALY_SHOTS=${SHOTS}")
endif()
# The second launch starts in the home the first one left. Both have the
# images the bundle lists decoded on a thread of their own.
foreach(launch first second)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=TESSALY_PUSH_LAUNCH ${env} "${APP}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  message("${launch} launch: ${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${launch} launch of tessaly ended with ${rc}\n${err}")
  endif()
  if(NOT out MATCHES "tessaly: window 320x480 showing TYLoginController")
    message(FATAL_ERROR "the ${launch} launch did not show the sign-in screen in a 320 x 480 window\n${err}")
  endif()
  if(err MATCHES "image not found")
    message(FATAL_ERROR "the ${launch} launch missed an image\n${err}")
  endif()
  if(SHOTS AND NOT EXISTS "${SHOTS}/app_launch.png")
    message(FATAL_ERROR "no picture of the ${launch} launch in ${SHOTS}")
  endif()
  # The bundle lists the images of the sign-in screen, in the order a
  # launch loads them: a launch that loads something else keeps a list of
  # its own.
  set(list "${WORK}/cache/Tessaly/launch-images")
  if(EXISTS "${list}")
    file(READ "${list}" names)
    message(FATAL_ERROR "the ${launch} launch loaded other images than the bundle lists (resources/launch-images):\n${names}")
  endif()
endforeach()
