import QtQuick
import Corvane

// The window's content: the page of the controller's route, under the error boundary. Each change
// of route creates the page afresh, so its blocks enter again. Created with `controller`, `models`
// and the engine's `errorLog`.
ErrorBoundary {
    id: root

    required property QtObject controller
    required property QtObject models

    // In the order of the controller's routes.
    readonly property var routeNames: ["loading", "setup", "login", "main", "settings", "detection"]
    readonly property string routeName: routeNames[controller.route]

    Loader {
        id: page

        objectName: "page"
        anchors.fill: parent
        sourceComponent: ({
            loading: loadingScreen,
            setup: setupPage,
            login: loginPage,
            main: mainPage,
            settings: settingsPage,
            detection: detectionPage
        })[root.routeName]
        onStatusChanged: if (status === Loader.Error) root.failedToLoad(root.routeName)
        // What the engine reported before a page drew well does not explain a later failure.
        onLoaded: if (root.errorLog) root.errorLog.take()
    }

    Component {
        id: loadingScreen

        LoadingScreen {}
    }

    Component {
        id: setupPage

        SetupPage { model: root.models.setup }
    }

    Component {
        id: loginPage

        LoginPage { model: root.models.login }
    }

    Component {
        id: mainPage

        MainPage { model: root.models.main }
    }

    Component {
        id: detectionPage

        DetectionPage { model: root.models.detection }
    }

    Component {
        id: settingsPage

        SettingsPage { model: root.models.settings }
    }
}
