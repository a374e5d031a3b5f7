import QtQuick
import QtQuick.Layouts
import Corvane

// The settings: protection and start at login, the workspace and local-only mode, anonymous
// statistics, and about.
// Every switch shows the stored value (Start at Login the system's); a click asks the model, which
// writes first.
PageFrame {
    id: page

    required property QtObject model

    Component.onCompleted: model.shown()

    HeaderBar {
        Layout.fillWidth: true
        showBack: true
        title: "Settings"
        onBack: page.model.back()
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
                        checked: page.model.protectionEnabled
                        Accessible.name: "Enable Protection"
                        onCheckedChange: page.model.toggleProtection()
                    }
                }

                // The system's own state, read when the page opens; a failed change says why below.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    SettingRow {
                        Layout.fillWidth: true
                        title: "Start at Login"
                        note: "Open Corvane in the tray when you sign in"

                        Switch {
                            objectName: "startAtLoginSwitch"
                            checked: page.model.startAtLogin
                            Accessible.name: "Start at Login"
                            onCheckedChange: page.model.toggleStartAtLogin()
                        }
                    }

                    ErrorLine {
                        objectName: "startAtLoginError"
                        error: page.model.startAtLoginError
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
                    visible: page.model.connected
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
                                text: page.model.workspaceTitle
                            }

                            Pill {
                                id: modePill

                                objectName: "modePill"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: page.model.policyMode !== ""
                                implicitHeight: 20
                                text: page.model.policyMode
                            }
                        }

                        StyledText {
                            objectName: "userEmail"
                            Layout.fillWidth: true
                            Layout.bottomMargin: 4
                            visible: page.model.userEmail !== ""
                            textStyle: "note"
                            text: page.model.userEmail
                        }

                        StyledText {
                            objectName: "rulesText"
                            Layout.fillWidth: true
                            textStyle: "note"
                            text: page.model.rulesText
                        }
                    }
                }

                SettingRow {
                    Layout.fillWidth: true
                    visible: page.model.connected
                    title: "Last Sync"
                    titleWeight: Theme.weightRegular
                    note: page.model.lastSyncText

                    Button {
                        objectName: "syncButton"
                        variant: "outline"
                        size: "sm"
                        iconName: "refresh-cw"
                        iconSpacing: 6
                        iconSpinning: page.model.syncing
                        enabled: !page.model.syncing
                        text: "Sync"
                        onClicked: page.model.sync()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: page.model.connected
                    spacing: 8

                    Button {
                        objectName: "dashboardButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "ghost"
                        iconName: "square-arrow-out-up-right"
                        iconSpacing: 6
                        text: "Dashboard"
                        onClicked: page.model.openDashboard()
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
                        onClicked: page.model.signOut()
                    }
                }

                // Not connected: an invitation to connect.
                ColumnLayout {
                    objectName: "notConnected"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    visible: !page.model.connected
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
                        onClicked: page.model.connectWorkspace()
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
                        iconName: page.model.localOnlyMode ? "wifi-off" : "wifi"
                        title: "Local-Only Mode"
                        titleWeight: Theme.weightRegular
                        note: "Disable all network requests"

                        Switch {
                            objectName: "localOnlySwitch"
                            checked: page.model.localOnlyMode
                            Accessible.name: "Local-Only Mode"
                            onCheckedChange: page.model.toggleLocalOnlyMode()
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
                        checked: page.model.telemetryEnabled
                        Accessible.name: "Anonymous Statistics"
                        onCheckedChange: page.model.toggleTelemetry()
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
                                    { heading: "We collect:", items: page.model.collectedItems },
                                    { heading: "We NEVER collect:", items: page.model.neverCollectedItems }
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
                        text: page.model.versionText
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
                    onClicked: page.model.openPrivacyPolicy()
                }

                Button {
                    objectName: "logOutButton"
                    visible: page.model.signedIn
                    variant: "ghost"
                    size: "sm"
                    iconName: "log-out"
                    iconSize: 14
                    iconSpacing: 6
                    text: "Log Out"
                    onClicked: page.model.signOut()
                }
            }
        }
    }
}
