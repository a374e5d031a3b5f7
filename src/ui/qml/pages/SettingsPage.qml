import QtQuick
import QtQuick.Layouts
import Corvane

// The settings: protection, precise detection and start at login, the workspace and local-only mode, anonymous
// statistics, and about.
// Every switch shows the stored value (Start at Login the system's); a click asks the model, which
// writes first.
PageFrame {
    id: page

    required property SettingsPageModel settings

    Component.onCompleted: settings.shown()

    HeaderBar {
        Layout.fillWidth: true
        showBack: true
        title: "Settings"
        onBack: page.settings.back()
    }

    ScrollingContent {
        Layout.fillWidth: true
        Layout.fillHeight: true
        bottomPadding: 32

        Card {
            objectName: "protectionSettingsCard"
            Layout.fillWidth: true
            padding: 0
            enterDelay: 0

            CardHead {
                Layout.fillWidth: true
                heading: "Protection"

                Logo { side: 36 }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16

                SettingRow {
                    Layout.fillWidth: true
                    title: "Enable Protection"
                    note: "Monitor clipboard for sensitive data"

                    Switch {
                        objectName: "protectionSwitch"
                        checked: page.settings.protectionEnabled
                        Accessible.name: "Enable Protection"
                        onCheckedChange: page.settings.toggleProtection()
                    }
                }

                SettingRow {
                    Layout.fillWidth: true
                    title: "Precise Detection"
                    note: "Check numbers and keys before warning, and find more kinds of secrets"

                    Switch {
                        objectName: "preciseDetectionSwitch"
                        checked: page.settings.preciseDetection
                        Accessible.name: "Precise Detection"
                        onCheckedChange: page.settings.togglePreciseDetection()
                    }
                }

                // The system's own state, read when the page opens; a failed change says why below.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    SettingRow {
                        Layout.fillWidth: true
                        title: "Start at Login"
                        note: page.settings.startAtLoginNote || "Open Corvane in the tray when you sign in"

                        Switch {
                            objectName: "startAtLoginSwitch"
                            checked: page.settings.startAtLogin
                            Accessible.name: "Start at Login"
                            onCheckedChange: page.settings.toggleStartAtLogin()
                        }
                    }

                    ErrorLine {
                        objectName: "startAtLoginError"
                        error: page.settings.startAtLoginError
                    }
                }
            }
        }

        Card {
            objectName: "workspaceCard"
            Layout.fillWidth: true
            padding: 0
            enterDelay: 100

            CardHead {
                Layout.fillWidth: true
                heading: "Workspace"

                IconTile {
                    accent: Theme.blue500
                    iconName: "cloud"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16

                // Connected: the workspace, its sync and the ways out.
                Rectangle {
                    objectName: "workspaceBox"
                    Layout.fillWidth: true
                    visible: page.settings.connected
                    implicitHeight: workspaceColumn.implicitHeight + 24
                    radius: Theme.radiusTile
                    color: Theme.slate5

                    ColumnLayout {
                        id: workspaceColumn

                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 0

                        Item {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 6
                            implicitHeight: Math.max(workspaceTitle.implicitHeight, modePill.implicitHeight)

                            StyledText {
                                id: workspaceTitle

                                objectName: "workspaceTitle"
                                anchors.left: parent.left
                                anchors.right: modePill.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                textStyle: "sectionHeading"
                                text: page.settings.workspaceTitle
                            }

                            Pill {
                                id: modePill

                                objectName: "modePill"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: page.settings.policyMode !== ""
                                implicitHeight: 20
                                text: page.settings.policyMode
                            }
                        }

                        StyledText {
                            objectName: "userEmail"
                            Layout.fillWidth: true
                            Layout.bottomMargin: 4
                            visible: page.settings.userEmail !== ""
                            textStyle: "note"
                            text: page.settings.userEmail
                        }

                        StyledText {
                            objectName: "rulesText"
                            Layout.fillWidth: true
                            textStyle: "note"
                            text: page.settings.rulesText
                        }
                    }
                }

                SettingRow {
                    Layout.fillWidth: true
                    visible: page.settings.connected
                    title: "Last Sync"
                    titleWeight: Theme.weightRegular
                    note: page.settings.lastSyncText

                    Button {
                        objectName: "syncButton"
                        variant: "outline"
                        size: "sm"
                        iconName: "refresh-cw"
                        iconSpacing: 6
                        iconSpinning: page.settings.syncing
                        enabled: !page.settings.syncing
                        text: "Sync"
                        onClicked: page.settings.sync()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: page.settings.connected
                    spacing: 8

                    Button {
                        objectName: "dashboardButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "ghost"
                        iconName: "square-arrow-out-up-right"
                        iconSpacing: 6
                        text: "Dashboard"
                        onClicked: page.settings.openDashboard()
                    }

                    Button {
                        objectName: "disconnectButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "ghost"
                        iconName: "log-out"
                        iconSpacing: 6
                        text: "Disconnect"
                        textColor: Theme.red500
                        hoverTextColor: Theme.red600
                        hoverColor: Theme.red50
                        onClicked: page.settings.signOut()
                    }
                }

                // Not connected: an invitation to connect.
                ColumnLayout {
                    objectName: "notConnected"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    visible: !page.settings.connected
                    spacing: 0

                    IconTile {
                        Layout.alignment: Qt.AlignHCenter
                        side: 40
                        color: Theme.slate10
                        accent: Theme.slateLight
                        iconName: "cloud"
                    }

                    StyledText {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: "sectionHeading"
                        font.weight: Theme.weightRegular
                        text: "No workspace connected"
                    }

                    StyledText {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: "note"
                        text: "Connect to sync custom policies"
                    }

                    Button {
                        objectName: "connectWorkspaceButton"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 12
                        size: "sm"
                        hoverColor: Theme.orange90
                        text: "Connect Workspace"
                        onClicked: page.settings.connectWorkspace()
                    }
                }

                // Local-only mode, under a line.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.slate10
                    }

                    SettingRow {
                        Layout.fillWidth: true
                        iconName: page.settings.localOnlyMode ? "wifi-off" : "wifi"
                        title: "Local-Only Mode"
                        titleWeight: Theme.weightRegular
                        note: "Disable all network requests"

                        Switch {
                            objectName: "localOnlySwitch"
                            checked: page.settings.localOnlyMode
                            Accessible.name: "Local-Only Mode"
                            onCheckedChange: page.settings.toggleLocalOnlyMode()
                        }
                    }
                }
            }
        }

        Card {
            objectName: "telemetryCard"
            Layout.fillWidth: true
            padding: 0
            enterDelay: 200

            CardHead {
                Layout.fillWidth: true
                heading: "Telemetry"
                note: "Help improve Corvane"

                IconTile {
                    accent: Theme.success
                    iconName: "chart-column"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16

                SettingRow {
                    Layout.fillWidth: true
                    title: "Anonymous Statistics"
                    titleWeight: Theme.weightRegular
                    note: "Counts only, never content"

                    Switch {
                        objectName: "telemetrySwitch"
                        checked: page.settings.telemetryEnabled
                        Accessible.name: "Anonymous Statistics"
                        onCheckedChange: page.settings.toggleTelemetry()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: infoRow.implicitHeight + 24
                    radius: Theme.radiusTile
                    color: Theme.slate5

                    RowLayout {
                        id: infoRow

                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10

                        Icon {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            name: "info"
                            size: 16
                            color: Theme.slateLight
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            Repeater {
                                model: [
                                    { heading: "We collect:", items: page.settings.collectedItems },
                                    { heading: "We NEVER collect:", items: page.settings.neverCollectedItems }
                                ]

                                ColumnLayout {
                                    id: group

                                    required property var modelData

                                    Layout.fillWidth: true
                                    spacing: 2

                                    StyledText {
                                        Layout.fillWidth: true
                                        Layout.bottomMargin: 2
                                        textStyle: "note"
                                        color: Theme.slate
                                        font.weight: Theme.weightMedium
                                        text: group.modelData.heading
                                    }

                                    Repeater {
                                        model: group.modelData.items

                                        StyledText {
                                            required property string modelData

                                            Layout.fillWidth: true
                                            textStyle: "note"
                                            text: modelData
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Card {
            objectName: "aboutCard"
            Layout.fillWidth: true
            enterDelay: 300
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Logo { side: 36 }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    StyledText {
                        Layout.fillWidth: true
                        textStyle: "heading"
                        text: "Corvane"
                    }

                    StyledText {
                        Layout.fillWidth: true
                        textStyle: "note"
                        text: "Desktop App"
                    }
                }

                Rectangle {
                    implicitWidth: version.implicitWidth + 16
                    implicitHeight: version.implicitHeight + 8
                    radius: Theme.radiusTag
                    color: Theme.slate5

                    StyledText {
                        id: version

                        objectName: "versionTag"
                        anchors.centerIn: parent
                        textStyle: "note"
                        wrapMode: Text.NoWrap
                        text: page.settings.versionText
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Button {
                    objectName: "privacyPolicyButton"
                    variant: "ghost"
                    size: "sm"
                    iconName: "square-arrow-out-up-right"
                    iconSize: 14
                    iconSpacing: 6
                    text: "Privacy Policy"
                    onClicked: page.settings.openPrivacyPolicy()
                }

                Button {
                    objectName: "logOutButton"
                    visible: page.settings.signedIn
                    variant: "ghost"
                    size: "sm"
                    iconName: "log-out"
                    iconSize: 14
                    iconSpacing: 6
                    text: "Log Out"
                    onClicked: page.settings.signOut()
                }
            }
        }
    }
}
