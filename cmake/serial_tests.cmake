# Run by ctest after the discovered tests. These whole-process tests drive a
# child's tray item over the bus or a real mouse drag; on a machine loaded by
# the rest of the suite the child's bus and input lag past their waits, so
# they run alone.
foreach(test IN ITEMS
    "RunnerWindowTest.TheTrayItemTogglesThePanelAndItsOpenLinkBringsTheWindowBack"
    "PlannerWindowTest.AnUndatedTaskDraggedOntoTodayIsDueTodayAfterAKill")
  set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
endforeach()
