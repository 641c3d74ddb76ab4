// The real page over the fake bridge.
import "./install-fake";
import "../../../shell/main";
