#pragma once

#include "app/navigation/confirmation_alert_dialog_model.h"

namespace orlix {

// The splash's question whether to disconnect the VPN to check the internet:
// the confirmation's title, message and two actions, drawn as the no-internet
// dialog with its destructive button.
class NoInternetDialogModel : public ConfirmationAlertDialogModel {
    Q_OBJECT

public:
    using ConfirmationAlertDialogModel::ConfirmationAlertDialogModel;
};

} // namespace orlix
