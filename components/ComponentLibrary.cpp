/*
 * Sets up and tears down the component library's process-wide state. The constructor registers the
 * classes that stored forms name, loads the theme API, and then creates the global application,
 * theme manager and container in that order. If creating them throws, what was made is freed and
 * the exception passed on. The destructor has the application destroy its components first, then
 * frees the globals in the reverse order and unloads the theme API last.
 */
#include "components/ComponentLibrary.h"

#include "components/containers/velcont.h"
#include "components/controls/VELButton.h"
#include "components/controls/VELDrawEdge.h"
#include "components/controls/VELTrayIcon.h"
#include "components/foundation/VELIniCtrl.h"
#include "components/foundation/VELTimer.h"
#include "components/foundation/VELXPStyles.h"
#include "components/foundation/VELXPThemeManager.h"
#include "components/foundation/velclass.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/forms/Application.h"

namespace velvane {

TComponentLibrary::TComponentLibrary()
{
    // Stored forms name the library's components by class, and the class
    // library's components they link to (a button's drop-down menu, the
    // tray icon's menu).
    RegisterClass<TVELTimerPool>("TVELTimerPool");
    RegisterClass<TVELIniCtrl>("TVELIniCtrl");
    RegisterClass<TVELXPThemeManager>("TVELXPThemeManager");
    RegisterClass<TVELHiTimer>("TVELHiTimer");
    RegisterClass<TVELButton>("TVELButton");
    RegisterClass<TVELDrawEdge>("TVELDrawEdge");
    RegisterClass<TVELTrayIcon>("TVELTrayIcon");
    RegisterClass<TPopupMenu>("TPopupMenu");
    RegisterContainerClasses();
    ThemeApiLoader();
    // If one of the constructors throws, the globals already made are deleted and set back to null
    // and the theme API is unloaded before rethrowing; the container, made last, needs no undoing.
    try {
        GlobalApplication = new TVELApplication;
        GlobalThemeManager = new TVELXPThemeManager(nullptr);
        GlobalContainer = new TVELContainer(nullptr);
    } catch (...) {
        delete GlobalThemeManager;
        GlobalThemeManager = nullptr;
        delete GlobalApplication;
        GlobalApplication = nullptr;
        ThemeApiUnloader();
        throw;
    }
}

TComponentLibrary::~TComponentLibrary()
{
    // The components go first, while the container, theme manager and application still exist.
    if (Application) Application->DestroyComponents();
    delete GlobalContainer;
    GlobalContainer = nullptr;
    delete GlobalThemeManager;
    GlobalThemeManager = nullptr;
    delete GlobalApplication;
    GlobalApplication = nullptr;
    // Unloaded only after every global that the theme API was loaded for is gone.
    ThemeApiUnloader();
}

} // namespace velvane
