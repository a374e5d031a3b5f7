import QtQuick
import Corvane

// The window's content: the page of the controller's route, under the error boundary. Each change
// of route creates the page afresh, so its blocks enter again. Created with `controller`, `models`
// and the engine's `errorLog`.
ErrorBoundary {
    id: root

    required property AppController controller
    required property PageModels models

    // Each route's page by the route's name, which also names it in the report of a page that
    // cannot be drawn.
    readonly property var pages: ({
        loading: loadingScreen,
        setup: setupPage,
        login: loginPage,
        main: mainPage,
        settings: settingsPage,
        detection: detectionPage
    })
    readonly property string routeName: controller.routeName

    Loader {
        id: page

        objectName: "page"
        anchors.fill: parent
        sourceComponent: root.pages[root.routeName]
        onStatusChanged: if (status === Loader.Error) root.failedToLoad(root.routeName)
        // What the engine reported before a page drew well does not explain a later failure.
        onLoaded: if (root.errorLog) root.errorLog.take()
    }

    // The qmllint of Qt 6.4 cannot follow an id into a component, and `pragma ComponentBehavior:
    // Bound`, which would let it, keeps a Loader from creating the component in Qt 6.4: each page's
    // one line that reaches out is exempt; what it hands over is typed.
    Component {
        id: loadingScreen

        LoadingScreen {}
    }

    Component {
        id: setupPage

        SetupPage { setup: root.models.setup } // qmllint disable unqualified
    }

    Component {
        id: loginPage

        LoginPage { login: root.models.login } // qmllint disable unqualified
    }

    Component {
        id: mainPage

        MainPage { main: root.models.main } // qmllint disable unqualified
    }

    Component {
        id: detectionPage

        DetectionPage { detection: root.models.detection } // qmllint disable unqualified
    }

    Component {
        id: settingsPage

        SettingsPage { settings: root.models.settings } // qmllint disable unqualified
    }
}
