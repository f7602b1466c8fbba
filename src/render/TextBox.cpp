#include "render/TextBox.h"

CTEXTBOX::CTEXTBOX() = default;
CTEXTBOX::~CTEXTBOX() = default;
