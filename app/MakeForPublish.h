#pragma once

// Makes (make true) or builds the open project before it is published; true
// when every file was treated. The compile process provides it.
bool MakeProjectForPublish(bool make);
