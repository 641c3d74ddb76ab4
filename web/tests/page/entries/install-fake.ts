// Page-test bundle only: the fake bridge takes the shell's place before any page module runs,
// with the scenario the test set up front. The release bundle has no entry that imports this.
import { createFakeBridge } from "../../fake-bridge/fake-bridge";

const { bridge, control } = createFakeBridge(window.__PRAVIK_SCENARIO__ ?? {});
Object.defineProperty(window, "__PRAVIK__", { value: bridge, enumerable: true });
Object.defineProperty(window, "__PRAVIK_FAKE__", { value: control });
