// The model compare brings the geometry kernel along, so it is loaded when first shown.
import { lazy } from 'react';

export const StepCompareView = lazy(() => import('../viewers/step/StepCompareView').then((module) => ({ default: module.StepCompareView })));
