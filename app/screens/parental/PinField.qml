import QtQuick
import Vexilo

// A PIN entry: ASCII digits only, also from a paste (the rest is dropped rather than the whole
// paste refused), at most 8, shown as "•", no counter.
FormTextField {
    id: field

    echoMode: TextInput.Password
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    onTextChanged: {
        const digits = field.text.replace(/[^0-9]/g, "").slice(0, 8)
        if (digits !== field.text) field.text = digits
    }
    Component.onCompleted: field.input.passwordCharacter = "•"
}
